/*
 * Resolves the language a view should use, either a fixed override or the kit's current one, and
 * signals when the kit's language changes. The notification observer, registered for the object's
 * lifetime, queues bumpRevision on the application's thread, which raises the counter and emits
 * the signal.
 */
#include "VornKit/Settings/VornLanguageAwareUIState.h"

#include "VornKit/Localization/VornLocalizationStore.h"

#include <QCoreApplication>
#include <QPointer>

VornLanguageAwareUIState::VornLanguageAwareUIState(std::optional<VornLanguage> languageOverride, QObject* parent)
    : QObject(parent), m_languageOverride(languageOverride) {
    QPointer<VornLanguageAwareUIState> self(this);
    m_observer = VornNotificationCenter::defaultCenter().addObserver(vornLanguageDidChange, [self](const VornNotification&) {
        // Posts may come from any thread; the counter is the main thread's, and the object may be
        // gone by the time the queued call runs.
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return;
        // The application object is the target because it outlives this one; the guarded pointer
        // is tested only inside the queued call.
        QMetaObject::invokeMethod(
            app,
            [self] {
                if (self)
                    self->bumpRevision();
            },
            Qt::QueuedConnection);
    });
}

VornLanguageAwareUIState::~VornLanguageAwareUIState() {
    VornNotificationCenter::defaultCenter().removeObserver(m_observer);
}

VornLanguage VornLanguageAwareUIState::language() const {
    return m_languageOverride.value_or(VornLanguages::current());
}

std::string VornLanguageAwareUIState::t(std::string_view en, std::string_view tr) const {
    return vornText(en, tr, language());
}

Qt::LayoutDirection VornLanguageAwareUIState::layoutDirection() const {
    return isRTL(language()) ? Qt::RightToLeft : Qt::LeftToRight;
}

void VornLanguageAwareUIState::bumpRevision() {
    // Raised before the signal, so connected slots already read the new count.
    ++m_languageRevision;
    emit languageRevisionChanged();
}
