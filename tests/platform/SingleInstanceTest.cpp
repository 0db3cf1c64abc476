/*
 * Takes a named lock twice in one process to show that only the first holder gets it, and lets the
 * refused side ask the holder to bring its window forward. The request is answered inside the
 * holder's message pump, either when it looks for a message or when it waits for one. The lock and
 * the environment variables belong to the whole process, so the fixture releases the one and
 * restores the others after each test. Lock names end in the process id, which keeps test runs at
 * the same time apart.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/FakePlatform.h"
#include "platform/SingleInstance.h"
#include "support/TempDir.h"

namespace {

// Sets XDG_RUNTIME_DIR for one test (without TMPDIR, so the fallback is /tmp's) and gives the lock
// up at the end. A second lock in the same process stands for the second copy: the lock belongs to
// the open file, not to the process.
class SingleInstanceTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Both values are saved before TMPDIR is removed, since TearDown can only put back what
        // was read here.
        Save("XDG_RUNTIME_DIR", mRuntimeBefore);
        Save("TMPDIR", mTmpBefore);
        unsetenv("TMPDIR");
    }
    void TearDown() override
    {
        // Runs also when an ASSERT ends a test early, so a lock still held does not reach the next
        // test.
        ReleaseSingleInstance();
        Restore("XDG_RUNTIME_DIR", mRuntimeBefore);
        Restore("TMPDIR", mTmpBefore);
    }
    // The id stays the same for the whole run, so the name can be built again later to delete the
    // lock file. With process 1234, "TrovLockTest" becomes "TrovLockTest1234".
    static std::string UniqueName(const char* base) { return base + std::to_string(getpid()); }

    TempDir mRuntime;

private:
    struct Saved {
        // Tells an unset variable from one set to an empty text. Both have an empty value, but
        // Restore must remove the first and set the second.
        bool had = false;
        std::string value;
    };
    static void Save(const char* name, Saved& saved)
    {
        const char* value = std::getenv(name);
        // The text is copied because a later setenv or unsetenv may invalidate the pointer from
        // getenv. Null is replaced first, as a string cannot be built from it.
        saved = {value != nullptr, value ? value : ""};
    }
    static void Restore(const char* name, const Saved& saved)
    {
        if (saved.had)
            setenv(name, saved.value.c_str(), 1);
        else
            unsetenv(name);
    }

    Saved mRuntimeBefore;
    Saved mTmpBefore;
};

TEST_F(SingleInstanceTest, ASecondCopyIsStoppedWhateverTheRuntimeFolder)
{
    struct Case {
        const char* name;
        std::string runtime;  // "" unsets the variable
    };
    const Case cases[] = {
        {"Given", mRuntime.Path().string()},
        {"Missing", (mRuntime.Path() / "not-there").string()},
        {"AFile", mRuntime.Write("file", "not a folder")},
        // A folder that exists but where no file can be made, not even by root.
        {"Unusable", "/proc"},
        {"Unset", ""},
    };
    // The lock name is the same in each round, so each round must end with the lock released or
    // the next one could not take it.
    for (const Case& c : cases) {
        if (c.runtime.empty())
            unsetenv("XDG_RUNTIME_DIR");
        else
            setenv("XDG_RUNTIME_DIR", c.runtime.c_str(), 1);
        std::string name = UniqueName("TrovLockTest");
        // Neither taking the lock nor being refused may print anything, even with an unusable
        // folder. The capture covers these two calls only.
        testing::internal::CaptureStderr();
        EXPECT_TRUE(AcquireSingleInstance(name.c_str())) << c.name;
        EXPECT_FALSE(AcquireSingleInstance(name.c_str())) << c.name << ": the second copy must be stopped";
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.name;
        ReleaseSingleInstance();
        EXPECT_TRUE(AcquireSingleInstance(name.c_str())) << c.name << ": a lock given up is free again";
        ReleaseSingleInstance();
    }
    // The folder is one per user: user id 1000 gives /tmp/trov3-1000. It stays after the locks are
    // released, so it can be examined here.
    std::string fallback = "/tmp/trov3-" + std::to_string(getuid());
    struct stat info;
    ASSERT_EQ(stat(fallback.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // The mask drops the file type bits, leaving the permissions: full access for the owner and
    // none for others.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ::unlink((fallback + "/" + UniqueName("TrovLockTest")).c_str());
}

// Adds nothing to the default handling. It is here because a window class is not accepted without
// a procedure.
MessageResult PlainProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam)
{
    return GetWindowSystem().DefaultWindowProcedure(window, message, wParam, lParam);
}

TEST_F(SingleInstanceTest, TheFirstCopyBringsItsWindowForwardWhenTheSecondAsks)
{
    setenv("XDG_RUNTIME_DIR", mRuntime.Path().c_str(), 1);
    FakePlatform platform;
    // A second class with a window of its own shows that a request reaches only the window of the
    // class it names.
    ASSERT_TRUE(platform.windows.RegisterWindowClass({"OtherClass", &PlainProcedure}));
    ASSERT_TRUE(platform.windows.RegisterWindowClass({"TrovTestWindow", &PlainProcedure}));
    WindowCreateParams params;
    params.className = "OtherClass";
    params.width = 100;
    params.height = 100;
    WindowHandle other = platform.windows.CreateAppWindow(params);
    params.className = "TrovTestWindow";
    WindowHandle window = platform.windows.CreateAppWindow(params);
    ASSERT_NE(window, nullptr);
    platform.windows.MinimizeWindow(window);

    std::string name = UniqueName("TrovActivate");
    EXPECT_FALSE(ActivateRunningInstance(name.c_str(), "TrovTestWindow")) << "no copy runs yet";
    ASSERT_TRUE(AcquireSingleInstance(name.c_str()));
    ASSERT_FALSE(AcquireSingleInstance(name.c_str()));
    ASSERT_TRUE(ActivateRunningInstance(name.c_str(), "TrovTestWindow"));
    // Still true, although no window has this class: the result says that a running copy was
    // reached, not that a window was raised.
    ASSERT_TRUE(ActivateRunningInstance(name.c_str(), "NoSuchClass"));

    WindowMessage message;
    // The pump answers both waiting requests here but hands out no message for them. Only one
    // named an existing class, so the counts below are 1.
    EXPECT_FALSE(platform.windows.PeekMessage(message));
    FakeWindowSystem::FakeWindow* fake = platform.windows.Find(window);
    EXPECT_TRUE(fake->visible);
    EXPECT_FALSE(fake->minimized);
    EXPECT_EQ(fake->showCount, 1);
    EXPECT_EQ(fake->raiseCount, 1);
    EXPECT_EQ(fake->focusCount, 1);
    FakeWindowSystem::FakeWindow* untouched = platform.windows.Find(other);
    EXPECT_EQ(untouched->showCount + untouched->raiseCount + untouched->focusCount, 0);

    // Answered once: the next pump finds nothing more.
    EXPECT_EQ(AnswerActivationRequests(platform.windows), 0);
    EXPECT_EQ(fake->raiseCount, 1);

    // A request while the pump waits is answered by the wait.
    ASSERT_TRUE(ActivateRunningInstance(name.c_str(), "TrovTestWindow"));
    platform.windows.WaitMessage();
    EXPECT_EQ(fake->raiseCount, 2);

    // Giving up the lock also ends the listening, so the request below finds nobody.
    ReleaseSingleInstance();
    EXPECT_FALSE(ActivateRunningInstance(name.c_str(), "TrovTestWindow")) << "the copy that listened is gone";
}

} // namespace
