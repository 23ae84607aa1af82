#include <gtest/gtest.h>

#include <halvexa/fileutil.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

// Releasing succeeds only for the owner: the probe of who holds the mutex.
static bool owns(NamedMutexHandle m)
{
    if (NamedMutex_Release(m) != 0)
        return false;
    NamedMutex_Wait(m, NAMEDMUTEX_INFINITE);
    return true;
}

// Runs body in a child process and returns its exit status.
template <class F>
static int inChild(F body)
{
    pid_t pid = fork();
    if (pid == 0)
        _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

static uint32_t uniqueNumber()
{
    return 4200000000u + static_cast<uint32_t>(getpid() % 90000000);
}

TEST(NamedMutex, NameIsTheDecimalNumberAndOwnershipIsPerThread)
{
    NamedMutexHandle m = nullptr;
    ASSERT_EQ(NamedMutex_Create(&m, 42), 0);
    ASSERT_NE(m, nullptr);
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/halvexa-mutex-" + std::to_string(getuid());
    EXPECT_TRUE(std::filesystem::exists(folder + "/42.lock"));
    EXPECT_EQ(NamedMutex_Release(m), HX_E_FAIL);  // not owned yet
    NamedMutex_Wait(m, NAMEDMUTEX_INFINITE);
    NamedMutex_Wait(m, NAMEDMUTEX_INFINITE);  // again by its owner
    int otherRelease = 0;
    std::thread([&] { otherRelease = NamedMutex_Release(m); }).join();
    EXPECT_EQ(otherRelease, HX_E_FAIL);
    bool otherGot = true;
    std::thread([&] {
        NamedMutex_Wait(m, 50);
        otherGot = owns(m);
    }).join();
    EXPECT_FALSE(otherGot);
    EXPECT_EQ(NamedMutex_Release(m), 0);
    EXPECT_EQ(NamedMutex_Release(m), 0);
    EXPECT_EQ(NamedMutex_Release(m), HX_E_FAIL);
    EXPECT_EQ(NamedMutex_Close(&m), 0);
    EXPECT_EQ(NamedMutex_Close(nullptr), HX_E_FAIL);
}

TEST(NamedMutex, ExcludesAnotherProcessAndIsFreedWhenItsHolderDies)
{
    uint32_t number = uniqueNumber();
    NamedMutexHandle m = nullptr;
    ASSERT_EQ(NamedMutex_Create(&m, number), 0);
    NamedMutex_Wait(m, NAMEDMUTEX_INFINITE);
    // A child cannot take it while the parent holds it.
    EXPECT_EQ(inChild([number] {
                  NamedMutexHandle c = nullptr;
                  NamedMutex_Create(&c, number);
                  NamedMutex_Wait(c, 100);
                  return owns(c) ? 1 : 0;
              }),
              0);
    EXPECT_EQ(NamedMutex_Release(m), 0);
    // A child that takes it and dies without releasing it leaves it free.
    EXPECT_EQ(inChild([number] {
                  NamedMutexHandle c = nullptr;
                  NamedMutex_Create(&c, number);
                  NamedMutex_Wait(c, 2000);
                  return owns(c) ? 0 : 1;
              }),
              0);
    NamedMutex_Wait(m, 2000);
    EXPECT_TRUE(owns(m));
    EXPECT_EQ(NamedMutex_Release(m), 0);
    EXPECT_EQ(NamedMutex_Close(&m), 0);
}
