/*
 * Checks that one instance of an app runs at a time when only lock files decide. Two locks are
 * involved, one beside the data folder and one in the runtime folder, and a claim is refused when
 * another instance holds either. Here noBus means the claim was won, unanswered that a lock is
 * held elsewhere, and noLock that neither lock could be had. The instances all live in the test
 * process, which works because flock() ties a lock to the open file description, not to the
 * process.
 */
#include "VornKit/Suite/VornSingleInstance.h"
#include "VornKit/Suite/tests/SuiteTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Claim = VornSingleInstance::Claim;

// Instances of one app on data/App/Boards with its lock beside it, without a bus (the lock alone
// decides), and a runtime folder of their own.
class VornSingleInstanceLockTest : public SuiteTestSupport::TemporaryHome {
protected:
    void SetUp() override {
        TemporaryHome::SetUp();
        // The runtime folder and its variable have to be in place before an instance claims, since
        // the runtime lock depends on them.
        fs::create_directories(runtime());
        ::chmod(runtime().c_str(), 0700);
        ::setenv("XDG_RUNTIME_DIR", runtime().c_str(), 1);
        fs::create_directories(folder());
    }
    void TearDown() override {
        ::unsetenv("XDG_RUNTIME_DIR");
        TemporaryHome::TearDown();
    }

    fs::path runtime() const { return m_root / "run"; }
    fs::path folder() const { return m_root / "data" / "App" / "Boards"; }
    fs::path lock() const { return m_root / "data" / "App" / "Boards.lock"; }
    fs::path outside() const { return m_root / "outside"; }

    std::unique_ptr<VornSingleInstance> instance(std::optional<VornInstanceLock::FileCalls> calls = {}) const {
        auto made = std::make_unique<VornSingleInstance>("LockTest");
        made->setLockFile(lock(), folder());
        if (calls) {
            made->setLockFileCalls(*calls);
        }
        return made;
    }
    static std::string read(const fs::path& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static void write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }
    // A second claim while `first` runs is refused and names it; once it is gone one runs again.
    void expectOneAtATime(std::unique_ptr<VornSingleInstance> first,
                          std::optional<VornInstanceLock::FileCalls> calls = {}) const {
        ASSERT_EQ(first->state(), Claim::noBus);
        auto second = instance(calls);
        EXPECT_EQ(second->claim({}), Claim::unanswered);
        EXPECT_EQ(second->runningProcessID(), ::getpid());
        // Taking the pointer by value lets this helper destroy the holder here. The refused second
        // instance is still alive, so the next claim also proves that it kept neither lock.
        first.reset();
        EXPECT_EQ(instance(calls)->claim({}), Claim::noBus);
    }
};

// Injected failures of the calls on the lock beside the folder (and its replacements); the
// runtime lock's calls work.
VornInstanceLock::FileCalls failingBeside(const fs::path& lock, int openError, int flockError) {
    // The prefix is a copy because the returned calls outlive the argument. Paths in the runtime
    // folder, m_root/run, do not start with it, so that lock keeps the real calls.
    const auto beside = [prefix = lock.string()](std::string_view path) { return path.starts_with(prefix); };
    return {
        [=](const char* path, int flags, mode_t mode) {
            if (openError != 0 && beside(path)) {
                errno = openError;
                return -1;
            }
            return ::open(path, flags, mode);
        },
        [=](int fd, int operation) {
            std::error_code error;
            // flock() gets only a descriptor, so its path comes from /proc. If the link cannot be
            // read, the path is empty, does not match, and the real call is made.
            const fs::path path = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), error);
            if (flockError != 0 && beside(path.string())) {
                errno = flockError;
                return -1;
            }
            return ::flock(fd, operation);
        },
    };
}

TEST_F(VornSingleInstanceLockTest, WhateverIsInTheLockFilesPlaceNothingOutsideIsWritten) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& lock, const fs::path& outside)> make;
        bool outsideExists; // the outside file must keep "kept\n", else must not appear
    };
    const Case cases[] = {
        {"a link to a file",
         [](auto& lock, auto& outside) {
             write(outside, "kept\n");
             fs::create_symlink(outside, lock);
         },
         true},
        {"a link to a missing path", [](auto& lock, auto& outside) { fs::create_symlink(outside, lock); }, false},
        {"a hard link",
         [](auto& lock, auto& outside) {
             write(outside, "kept\n");
             fs::create_hard_link(outside, lock);
         },
         true},
        {"a folder", [](auto& lock, auto&) { fs::create_directory(lock); }, false},
        {"a pipe", [](auto& lock, auto&) { ::mkfifo(lock.c_str(), 0600); }, false},
        {"a read-only file",
         [](auto& lock, auto&) {
             write(lock, "old\n");
             ::chmod(lock.c_str(), 0400);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // remove_all deletes a link itself and not its target, so both places have to be cleared
        // for each case.
        fs::remove_all(lock());
        fs::remove_all(outside());
        c.make(lock(), outside());
        auto first = instance();
        EXPECT_EQ(first->claim({}), Claim::noBus);
        if (c.outsideExists) {
            EXPECT_EQ(read(outside()), "kept\n");
        } else {
            EXPECT_FALSE(fs::exists(fs::symlink_status(outside())));
        }
        if (std::string_view(c.name) == "a folder") {
            EXPECT_TRUE(fs::is_directory(fs::symlink_status(lock()))) << "a folder is never replaced";
        } else {
            // symlink_status looks at the entry itself, so a link left in place would fail here.
            // For a hard link the type proves nothing; there it is the outside file keeping its
            // text while the lock holds the note that shows the two were separated.
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(lock())));
            EXPECT_EQ(read(lock()), std::to_string(::getpid()) + " alone\n");
        }
        expectOneAtATime(std::move(first));
    }
}

TEST_F(VornSingleInstanceLockTest, ALockBesideTheFolderThatCannotBeUsedLeavesTheRuntimeLock) {
    struct Case {
        const char* name;
        int openError;
        int flockError;
    };
    // Mode bits do not stop root, so the read-only data folder is an injected refusal.
    const Case cases[] = {
        {"a read-only data folder", EACCES, 0},
        {"a filesystem that cannot open it", EIO, 0},
        {"a filesystem without flock", 0, ENOLCK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto calls = failingBeside(lock(), c.openError, c.flockError);
        auto first = instance(calls);
        EXPECT_EQ(first->claim({}), Claim::noBus);
        expectOneAtATime(std::move(first), calls);
    }
    // Either lock keeps a second instance off: here one that can use the lock beside the folder
    // meets one that could not.
    auto first = instance(failingBeside(lock(), EIO, 0));
    EXPECT_EQ(first->claim({}), Claim::noBus);
    // The second instance could use the lock beside the folder, which the first never got, but the
    // runtime lock held by the first refuses it.
    EXPECT_EQ(instance()->claim({}), Claim::unanswered);

    // With neither lock to be had no instance runs.
    first.reset();
    ::unsetenv("XDG_RUNTIME_DIR");
    // The first instance is gone by now, so this outcome comes from having no lock at all, not
    // from a holder.
    EXPECT_EQ(instance(failingBeside(lock(), EIO, 0))->claim({}), Claim::noLock);
}

TEST_F(VornSingleInstanceLockTest, OnlyANumberAProcessCanHaveNamesTheHolder) {
    struct Case {
        const char* note;
        // Wider than a 32-bit process id, so 2147483648, one above that maximum, would fit here;
        // it has to be refused for its range, not because it cannot be parsed.
        std::optional<qint64> pid;
    };
    const Case cases[] = {
        {"1234\n", 1234},
        {"1234 alone\n", 1234},
        {"99999999999999999999999\n", std::nullopt},
        {"2147483648\n", std::nullopt},
        {"-5\n", std::nullopt},
        {"0\n", std::nullopt},
        {"", std::nullopt},
        {"pid\n", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        write(lock(), c.note);
        // The test itself holds the lock, so the answer rests on parsing the note. flock() allows
        // an exclusive lock on a read-only descriptor, and closing it frees the lock for the next
        // case.
        const int holder = ::open(lock().c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
        // A refused instance must not write its own id, or the note under test would be lost.
        auto second = instance();
        EXPECT_EQ(second->claim({}), Claim::unanswered);
        EXPECT_EQ(second->runningProcessID(), c.pid);
        ::close(holder);
    }
}

} // namespace
