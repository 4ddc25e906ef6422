/*
 * Checks how the update check starts up. CWinSparkleDLL reports NOT_AVAILABLE, LOADED or
 * INITIALISED, and StartUpdateCheck passes on the feed address, the registry path and the program
 * identity only when the ciphered settings file beside the program holds an https address with a
 * host. Each test writes that file with CipherUpdateStream and the key from UpdateCipherKey, calls
 * Start, and compares the call log that the library at FAKE_SPARKLE_PATH writes to the file named
 * by FAKE_SPARKLE_LOG. The callback tests resolve that library's exported test functions and call
 * them from another thread.
 */
#include "update/updatecheck.h"
#include "update/updatefeedfile.h"
#include "update/winsparkledll.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// The https address that every successful case ciphers into the settings file and expects back,
// unchanged, in the win_sparkle_set_appcast_url line.
const QByteArray FEED = "https://updates.example.org/dks-rzk/appcast.xml";
// The registry-path call expected on every successful start; its path repeats the organisation and
// application names given to m_settings.
const QString REGISTRY_LINE = QStringLiteral("win_sparkle_set_registry_path Software\\Xelbro-Tan\\DKS_RZK\\Update");

// A program folder of the test's own, the stand-in library's call log, and the program's
// settings (in the test program's own settings folder).
class UpdateCheckTest : public ::testing::Test
{
protected:
    // The log path goes into the environment before any library is loaded, so the library writes
    // each call there. The settings are cleared because CipherKeyComesFromTheSettingsWhenSet
    // stores Options/UpdateKey, which would otherwise change the key that the next test ciphers
    // with.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        qputenv("FAKE_SPARKLE_LOG", LogPath().toLocal8Bit());
        m_settings.clear();
    }
    // Removed so that a library loaded after the fixture ends writes no log into a folder that is
    // already gone.
    void TearDown() override { qunsetenv("FAKE_SPARKLE_LOG"); }

    QString LogPath() const { return m_dir.filePath(QStringLiteral("calls.log")); }
    QString ProgramPath() const { return m_dir.filePath(QStringLiteral("dks-rzk")); }
    QString FeedPath() const { return m_dir.filePath(QStringLiteral("dks-rzk.upd")); }

    // An empty list when the log does not exist, which is what a library that was never loaded
    // leaves. SkipEmptyParts drops the empty piece after the last newline.
    QStringList Calls() const
    {
        QFile log(LogPath());
        if (!log.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    // Writes to FeedPath, the name UpdateSettingsFilePath gives for ProgramPath; "dks-rzk" becomes
    // "dks-rzk.upd". The address can be read back only with the same key.
    void WriteFeedFile(const QByteArray& plain, const QByteArray& key) const
    {
        QFile file(FeedPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(CipherUpdateStream(plain, key));
    }

    // The program path lies in the test's own folder, so StartUpdateCheck finds the feed file
    // written there. The default onShutdown does nothing and canShutdown is left empty.
    void Start(CWinSparkleDLL& library, std::function<void()> onShutdown = [] {}, std::function<bool()> canShutdown = {})
    {
        StartUpdateCheck(library, m_settings, ProgramPath(), std::move(onShutdown), std::move(canShutdown));
    }

    // The calls of one successful start, in order. Both callbacks are reported as set even when
    // canShutdown is empty. Cleanup and unload come only later, from Cleanup or the destructor.
    static QStringList StartCalls(const QByteArray& feed)
    {
        return {QStringLiteral("load"),
                QStringLiteral("win_sparkle_set_appcast_url ") + QString::fromUtf8(feed),
                REGISTRY_LINE,
                QStringLiteral("win_sparkle_set_app_details Xelbro-Tan|DKS_RZK|1.4.0.0"),
                QStringLiteral("win_sparkle_set_can_shutdown_callback set"),
                QStringLiteral("win_sparkle_set_shutdown_request_callback set"),
                QStringLiteral("win_sparkle_init")};
    }

    // Removed with its contents when the fixture is destroyed, which takes the log and the feed
    // file with it.
    QTemporaryDir m_dir;
    QSettings m_settings{QStringLiteral("Xelbro-Tan"), QStringLiteral("DKS_RZK")};
};

// Two ways of failing to load: a bare name found nowhere, and a full path into a folder that holds
// no library. Start and Cleanup then do nothing, the shutdown callback never runs, and nothing is
// logged at all.
TEST_F(UpdateCheckTest, MissingLibraryLeavesTheProgramWithoutUpdateChecking)
{
    WriteFeedFile(FEED, UpdateCipherKey(m_settings));
    for (const QString& name : {QStringLiteral("NoSuchSparkle"), m_dir.filePath(QStringLiteral("WinSparkle"))}) {
        SCOPED_TRACE(name.toStdString());
        bool shutdownAsked = false;
        CWinSparkleDLL library(name);
        EXPECT_EQ(library.State(), CWinSparkleDLL::NOT_AVAILABLE);
        Start(library, [&] { shutdownAsked = true; });
        library.Cleanup();
        EXPECT_EQ(library.State(), CWinSparkleDLL::NOT_AVAILABLE);
        EXPECT_FALSE(shutdownAsked);
    }
    EXPECT_TRUE(Calls().isEmpty());
}

// With no name given, the library is looked up in the folder of the running program, so the test
// program's folder must hold one.
TEST_F(UpdateCheckTest, BareNameIsFoundInTheProgramsFolder)
{
    CWinSparkleDLL library;
    EXPECT_EQ(library.State(), CWinSparkleDLL::LOADED);
}

// The constructor loads the library, finds an entry point missing and unloads it at once. After
// that, Start, Cleanup and destruction add nothing to the two logged calls.
TEST_F(UpdateCheckTest, LibraryLackingOneEntryPointIsFreedAndNeverCalled)
{
    WriteFeedFile(FEED, UpdateCipherKey(m_settings));
    {
        CWinSparkleDLL library(QStringLiteral(FAKE_SPARKLE_INCOMPLETE_PATH));
        EXPECT_EQ(library.State(), CWinSparkleDLL::NOT_AVAILABLE);
        EXPECT_EQ(Calls(), QStringList({QStringLiteral("load"), QStringLiteral("unload")}));
        Start(library);
        library.Cleanup();
    }
    EXPECT_EQ(Calls(), QStringList({QStringLiteral("load"), QStringLiteral("unload")}));
}

// Each case leaves a settings file from which no usable https address can be read: absent, empty,
// a folder, or a ciphered address that is not https or has no host. The library stays LOADED and
// only "load" is logged. Because init never ran, destruction logs "unload" without a cleanup.
TEST_F(UpdateCheckTest, UnusableSettingsFileLeavesTheLibraryLoadedButNeverStarted)
{
    const struct
    {
        const char* name;
        std::function<void(const QString& path)> make;
    } cases[] = {
        {"missing", [](const QString&) {}},
        {"empty", [](const QString& path) { QFile f(path); ASSERT_TRUE(f.open(QIODevice::WriteOnly)); }},
        {"folder", [](const QString& path) { ASSERT_TRUE(QDir().mkdir(path)); }},
        // Addresses the library must not be sent to: only an https feed is obeyed.
        {"plain http", [this](const QString&) { WriteFeedFile("http://updates.example.org/appcast.xml", UpdateCipherKey(m_settings)); }},
        {"local file", [this](const QString&) { WriteFeedFile("file:///tmp/appcast.xml", UpdateCipherKey(m_settings)); }},
        {"https without host", [this](const QString&) { WriteFeedFile("https:///appcast.xml", UpdateCipherKey(m_settings)); }},
        {"not an address", [this](const QString&) { WriteFeedFile("\x01\x02garbage", UpdateCipherKey(m_settings)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty log.
        QFile::remove(LogPath());
        c.make(FeedPath());
        {
            CWinSparkleDLL library(QStringLiteral(FAKE_SPARKLE_PATH));
            Start(library);
            EXPECT_EQ(library.State(), CWinSparkleDLL::LOADED);
            EXPECT_EQ(Calls(), QStringList({QStringLiteral("load")}));
        }
        EXPECT_EQ(Calls(), QStringList({QStringLiteral("load"), QStringLiteral("unload")}));
        // Both the file and the folder are removed, so the next case starts with no settings file;
        // the "missing" case depends on this.
        QFile::remove(FeedPath());
        QDir().rmdir(FeedPath());
    }
}

// A second Start on an INITIALISED library logs nothing. The first Cleanup logs one
// win_sparkle_cleanup and returns the state to LOADED, so the second Cleanup and the destructor
// add only "unload".
TEST_F(UpdateCheckTest, StartHandsOverFeedRegistryPathAndIdentityThenCleansUpOnce)
{
    WriteFeedFile(FEED, UpdateCipherKey(m_settings));
    {
        CWinSparkleDLL library(QStringLiteral(FAKE_SPARKLE_PATH));
        Start(library);
        EXPECT_EQ(library.State(), CWinSparkleDLL::INITIALISED);
        EXPECT_EQ(Calls(), StartCalls(FEED));
        Start(library);
        library.Cleanup();
        library.Cleanup();
        EXPECT_EQ(library.State(), CWinSparkleDLL::LOADED);
    }
    EXPECT_EQ(Calls(), StartCalls(FEED) << QStringLiteral("win_sparkle_cleanup") << QStringLiteral("unload"));
}

// A library still INITIALISED when destroyed is cleaned up first and unloaded after.
TEST_F(UpdateCheckTest, DestroyingAStartedLibraryCleansUpBeforeFreeingIt)
{
    WriteFeedFile(FEED, UpdateCipherKey(m_settings));
    {
        CWinSparkleDLL library(QStringLiteral(FAKE_SPARKLE_PATH));
        Start(library);
    }
    EXPECT_EQ(Calls(), StartCalls(FEED) << QStringLiteral("win_sparkle_cleanup") << QStringLiteral("unload"));
}

TEST_F(UpdateCheckTest, FeedAddressEndsAtTheFirstZeroByte)
{
    // The explicit length of 9 keeps the zero byte inside the QByteArray. The address sent to the
    // library is FEED alone.
    WriteFeedFile(FEED + QByteArray("\0/ignored", 9), UpdateCipherKey(m_settings));
    CWinSparkleDLL library(QStringLiteral(FAKE_SPARKLE_PATH));
    Start(library);
    EXPECT_EQ(Calls(), StartCalls(FEED));
}

TEST_F(UpdateCheckTest, CipherKeyComesFromTheSettingsWhenSet)
{
    const QByteArray builtIn = UpdateCipherKey(m_settings);
    ASSERT_FALSE(builtIn.isEmpty());
    // An empty value in the settings counts as unset, so the built-in key is used.
    m_settings.setValue(QStringLiteral("Options/UpdateKey"), QString());
    EXPECT_EQ(UpdateCipherKey(m_settings), builtIn);
    m_settings.setValue(QStringLiteral("Options/UpdateKey"), QStringLiteral("ключ-2"));
    EXPECT_EQ(UpdateCipherKey(m_settings), QStringLiteral("ключ-2").toUtf8());

    // Ciphering with the key stored in the settings lets the start succeed, so Start reads that
    // key as well.
    WriteFeedFile(FEED, QStringLiteral("ключ-2").toUtf8());
    CWinSparkleDLL library(QStringLiteral(FAKE_SPARKLE_PATH));
    Start(library);
    EXPECT_EQ(Calls(), StartCalls(FEED));
}

TEST_F(UpdateCheckTest, ShutdownRequestFromTheLibrarysThreadReachesTheProgramOnItsOwnThread)
{
    WriteFeedFile(FEED, UpdateCipherKey(m_settings));
    CWinSparkleDLL library(QStringLiteral(FAKE_SPARKLE_PATH));
    // Atomics because the callback and the checks may run on different threads.
    std::atomic<int> requests = 0;
    std::atomic<bool> onAppThread = false;
    Start(library, [&] {
        onAppThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        ++requests;
    });
    ASSERT_EQ(library.State(), CWinSparkleDLL::INITIALISED);

    // Loading the same path again reaches the module that CWinSparkleDLL already loaded, so the
    // resolved functions act on the callbacks it registered.
    QLibrary test(QStringLiteral(FAKE_SPARKLE_PATH));
    const auto askCanShutdown = reinterpret_cast<int (*)()>(test.resolve("fake_sparkle_ask_can_shutdown"));
    const auto requestShutdown = reinterpret_cast<void (*)()>(test.resolve("fake_sparkle_request_shutdown"));
    ASSERT_TRUE(askCanShutdown && requestShutdown);
    // With no canShutdown callback given, the answer is 1.
    EXPECT_EQ(askCanShutdown(), 1);

    std::thread libraryThread(requestShutdown);
    // After join, the request can only be waiting in the event queue, so requests must still be 0.
    libraryThread.join();
    EXPECT_EQ(requests, 0) << "the request is posted, not run on the library's thread";
    const QDeadlineTimer deadline(10000);
    // Runs events in 50 ms slices for up to 10000 ms until the posted request arrives.
    while (requests == 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(requests, 1);
    EXPECT_TRUE(onAppThread);
}

TEST_F(UpdateCheckTest, CanShutdownAnswersWhatTheProgramSaysFromTheLibrarysThread)
{
    WriteFeedFile(FEED, UpdateCipherKey(m_settings));
    CWinSparkleDLL library(QStringLiteral(FAKE_SPARKLE_PATH));
    std::atomic<bool> busy = true;
    Start(library, [] {}, [&] { return !busy.load(); });
    ASSERT_EQ(library.State(), CWinSparkleDLL::INITIALISED);
    QLibrary test(QStringLiteral(FAKE_SPARKLE_PATH));
    const auto askCanShutdown = reinterpret_cast<int (*)()>(test.resolve("fake_sparkle_ask_can_shutdown"));
    ASSERT_TRUE(askCanShutdown);
    // Toggles busy, then idle, then busy again, so a first answer that stuck would show. A busy
    // program gives 0 and an idle one gives 1.
    for (const bool nowBusy : {true, false, true}) {
        busy = nowBusy;
        int answer = -1;
        std::thread libraryThread([&] { answer = askCanShutdown(); });
        libraryThread.join();
        EXPECT_EQ(answer, nowBusy ? 0 : 1) << (nowBusy ? "busy" : "idle");
    }
    library.Cleanup();
    // After Cleanup the library answers 1 on its own; busy is still true, and that proves the
    // program's callback was not asked.
    EXPECT_EQ(askCanShutdown(), 1) << "after the library's end nothing of the program is asked";
}

TEST(UpdateSettingsFile, NamedAfterTheProgramFile)
{
    const struct
    {
        const char* program;
        const char* settings;
    } cases[] = {
        {"/usr/bin/dks-rzk", "/usr/bin/dks-rzk.upd"},
        {"/opt/x.y/DKS_RZK.exe", "/opt/x.y/DKS_RZK.upd"},
        {"/opt/x.y/dks-rzk", "/opt/x.y/dks-rzk.upd"},
        {"/opt/dks.rzk.bin", "/opt/dks.rzk.upd"},
    };
    // Only the last suffix is replaced, and ".upd" is added when there is none: "dks.rzk.bin"
    // becomes "dks.rzk.upd", and a dot in a folder name such as "x.y" is left alone.
    for (const auto& c : cases)
        EXPECT_EQ(UpdateSettingsFilePath(QString::fromUtf8(c.program)), QString::fromUtf8(c.settings)) << c.program;
}

}  // namespace
