#pragma once
// Futures that are finished when returned: a request refused before anything is sent, or an
// answer known at once, still reaches the caller through the same QFuture road.

#include <QFuture>
#include <QPromise>

#include <exception>
#include <utility>

/// A finished future carrying `error`.
template <typename T> QFuture<T> vornFailedFuture(const std::exception_ptr& error) {
    QPromise<T> promise;
    QFuture<T> future = promise.future();
    promise.start();
    promise.setException(error);
    promise.finish();
    return future;
}

/// A finished future holding `value`.
template <typename T> QFuture<T> vornReadyFuture(T value) {
    QPromise<T> promise;
    QFuture<T> future = promise.future();
    promise.start();
    promise.addResult(std::move(value));
    promise.finish();
    return future;
}

/// A finished future without a value.
inline QFuture<void> vornReadyFuture() {
    QPromise<void> promise;
    QFuture<void> future = promise.future();
    promise.start();
    promise.finish();
    return future;
}
