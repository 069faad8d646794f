#include "support/Harness.h"

#include "vcl/Printers.h"
#include "vcl/SysUtils.h"
#include "win/Windows.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's runtime (its header does not come with every compiler).
extern "C" {
std::size_t __sanitizer_get_current_allocated_bytes();
std::size_t __sanitizer_get_allocated_size(const volatile void* block);
int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, std::size_t),
                                              void (*onFree)(const volatile void*));
}
#endif

namespace fs = std::filesystem;

ScratchDir::ScratchDir() {
    std::string pattern = (fs::temp_directory_path() / "orbelin-scratch-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a scratch folder");
    FPath = pattern;
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    // Read-only leftovers of a test must not keep the folder alive.
    for (auto& entry : fs::recursive_directory_iterator(FPath, ignored))
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::permissions(FPath, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(FPath, ignored);
}

String ScratchDir::Write(const String& name, const String& content) const {
    fs::path path = fs::path(FPath) / name;
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << content;
    return path.string();
}

String ScratchDir::Read(const String& name) const {
    std::ifstream in(fs::path(FPath) / name, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// With ORBELIN_TEST_SHOTS=DIR, every control a test paints into a bitmap is also written to
// DIR/<suite>.<test>-<n>-<class>.png, so that a person can look at what the probes saw.
static void SaveShotsOfThisTest(const char* dir) {
    auto count = std::make_shared<int>(0);
    vclControlPaintedHook = [dir = String(dir), count](TControl* control, TBitmap* bitmap) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        String name = info ? String(info->test_suite_name()) + "." + info->name() : String("shot");
        std::replace(name.begin(), name.end(), '/', '_');
        std::error_code ignored;
        fs::create_directories(dir, ignored);
        const String file = dir + "/" + name + "-" + std::to_string(++*count) + "-" + control->ClassName() + ".png";
        if (!vclSaveBitmapPng(bitmap, file)) ADD_FAILURE() << "cannot write " << file;
    };
}

namespace {

// What tests change of the application's hints, as the first test found it.
struct HintSettings {
    int pause, shortPause, hidePause;
    TColor color;
    bool show;
};

const HintSettings& FirstHintSettings() {
    static const HintSettings first{Application->HintPause(), Application->HintShortPause(),
                                    Application->HintHidePause(), Application->HintColor(), Application->ShowHint()};
    return first;
}

// The application and the screen as the first test found them: no hint showing, no handler of a
// finished test, the controls' own cursors, the real mouse position.
void RestoreApplication() {
    const HintSettings& first = FirstHintSettings();
    Application->CancelHint();
    Application->SetHintPause(first.pause);
    Application->SetHintShortPause(first.shortPause);
    Application->SetHintHidePause(first.hidePause);
    Application->SetHintColor(first.color);
    Application->SetShowHint(first.show);
    Application->OnHint = nullptr;
    Application->OnException = nullptr;
    Screen->SetCursor(crDefault);
    winSetFakeCursorPos(nullptr);
}

// What the program writes beside itself (its settings, the export folder and files) that is found
// beside the test program: a test writes such things into its scratch folder only.
std::vector<String> WrittenBesideTheTestProgram() {
    std::vector<String> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(fs::path(ParamStr(0).c_str()).parent_path(), error)) {
        const String name = entry.path().filename().string();
        if (name == "DSP" || name.starts_with("export__.") || name.starts_with("FRV_JS.") || name.ends_with(".ini"))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

void AppTest::SetUp() {
    if (const char* dir = std::getenv("ORBELIN_TEST_SHOTS"); dir && *dir) SaveShotsOfThisTest(dir);
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    InitApplication(argc, argv);
    FBesideTheProgram = WrittenBesideTheTestProgram();
    // What the program keeps beside itself (settings, the export folder) goes into the scratch folder.
    vclProgramFileHook = [file = Scratch.File(ExtractFileName(ParamStr(0)))] { return file; };
    FirstHintSettings();
    // The windows of the forms the last test freed go before this test shows its own.
    vclDeleteDestroyedWindows();
    winResetKeyState();
    Application->OnModalStarted = [this](TCustomForm* form) {
        if (FModalAnswers.empty()) {
            ADD_FAILURE() << "unexpected modal form " << form->ClassName();
            form->SetModalResult(mrCancel);
            return;
        }
        auto answer = FModalAnswers.front();
        FModalAnswers.erase(FModalAnswers.begin());
        answer(form);
    };
    vclFileDialogHook = [this](TOpenDialog* dialog, String& fileName) {
        DialogTitles.push_back(dialog->Title());
        if (FFileAnswers.empty()) {
            ADD_FAILURE() << "unexpected file dialog " << dialog->Title();
            return false;
        }
        fileName = FFileAnswers.front();
        FFileAnswers.erase(FFileAnswers.begin());
        return !fileName.empty();
    };
    vclPrintDialogHook = [this](TPrintDialog* dialog) {
        if (FPrintAnswers.empty()) {
            ADD_FAILURE() << "unexpected print dialog";
            return false;
        }
        auto answer = FPrintAnswers.front();
        FPrintAnswers.erase(FPrintAnswers.begin());
        return answer(dialog);
    };
    vclMessageBoxHook = [this](const String& text, const String& caption, UINT flags) {
        Messages.push_back({text, caption, flags});
        return IDOK;
    };
    winSetToneRecorder([this](DWORD frequency, DWORD ms) { Tones.emplace_back(frequency, ms); });
    winSetShellRecorder([this](const std::string& verb, const std::string& file) { ShellOpens.emplace_back(verb, file); });
}

void AppTest::TearDown() {
    vclProcessEvents();
    // A press's hold on the mouse ends with its release: one left over keeps every other window
    // from the mouse.
    EXPECT_TRUE(MouseIsFree());
    EXPECT_FALSE(vclResetMouse()) << "a mouse button the test pressed was never released";
    Application->OnModalStarted = nullptr;
    vclFileDialogHook = nullptr;
    vclPrintDialogHook = nullptr;
    delete SetPrinter(nullptr);
    vclMessageBoxHook = nullptr;
    vclPopupMenuHook = nullptr;
    vclRandomizeHook = nullptr;
    vclControlPaintedHook = nullptr;
    vclProgramFileHook = nullptr;
    EXPECT_EQ(WrittenBesideTheTestProgram(), FBesideTheProgram) << "the test wrote beside the test program";
    winSetToneRecorder(nullptr);
    winSetShellRecorder(nullptr);
    winSetFakeMonitors({});
    RestoreApplication();
    EXPECT_TRUE(FModalAnswers.empty()) << "modal answers left unused";
    EXPECT_TRUE(FFileAnswers.empty()) << "file dialog answers left unused";
    EXPECT_TRUE(FPrintAnswers.empty()) << "print dialog answers left unused";
}

void AppTest::AnswerModal(std::function<void(TCustomForm*)> answer) { FModalAnswers.push_back(std::move(answer)); }

void AppTest::AnswerPrintDialog(std::function<bool(TPrintDialog*)> answer) {
    FPrintAnswers.push_back(std::move(answer));
}

void AppTest::AnswerFileDialogs(std::vector<String> fileNames) {
    for (auto& name : fileNames) FFileAnswers.push_back(std::move(name));
}

ManualTimers::ManualTimers() { winSetManualTimers(true); }

ManualTimers::~ManualTimers() { winSetManualTimers(false); }

void ManualTimers::Advance(DWORD milliseconds) { winAdvanceTimers(milliseconds); }

TextRecorder::TextRecorder() {
    gdiSetTextRecorder([this](const GdiTextCall& call) { FCalls.push_back(call); });
}

TextRecorder::~TextRecorder() { gdiSetTextRecorder(nullptr); }

std::vector<GdiTextCall> TextRecorder::Drawn(const std::string& text) const {
    std::vector<GdiTextCall> found;
    for (const auto& call : FCalls)
        if (call.text == text && !(call.function == "DrawText" && (call.flags & DT_CALCRECT))) found.push_back(call);
    return found;
}

::testing::AssertionResult MouseIsFree() {
    if (TControl* captor = GetCaptureControl())
        return ::testing::AssertionFailure() << captor->ClassName() << " " << captor->Name() << " holds the mouse";
    if (vclToolkitGrabsMouse()) return ::testing::AssertionFailure() << "a window of the toolkit grabs the mouse";
    return ::testing::AssertionSuccess();
}

TColor PixelAt(TBitmap* bitmap, int x, int y) { return bitmap->Canvas()->Pixels(x, y); }

// ---- HeapWatch ------------------------------------------------------------------------------------

namespace {

std::atomic<std::int64_t> HeapLive{0};
std::atomic<std::int64_t> HeapPeak{0};

#if defined(__SANITIZE_ADDRESS__)
void OnMalloc(const volatile void*, std::size_t size) {
    const std::int64_t live = HeapLive.fetch_add(static_cast<std::int64_t>(size), std::memory_order_relaxed) +
                              static_cast<std::int64_t>(size);
    std::int64_t peak = HeapPeak.load(std::memory_order_relaxed);
    while (live > peak && !HeapPeak.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
    }
}

void OnFree(const volatile void* block) {
    HeapLive.fetch_sub(static_cast<std::int64_t>(__sanitizer_get_allocated_size(block)),
                       std::memory_order_relaxed);
}

bool InstallHeapHooks() {
    HeapLive = HeapPeak = static_cast<std::int64_t>(__sanitizer_get_current_allocated_bytes());
    return __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
}
#else
bool InstallHeapHooks() { return false; }
#endif

bool HeapHooksInstalled() {
    static const bool installed = InstallHeapHooks();
    return installed;
}

}  // namespace

HeapWatch::HeapWatch() {
    HeapHooksInstalled();
    FStart = HeapLive.load();
    HeapPeak = FStart;
}

bool HeapWatch::Available() { return HeapHooksInstalled(); }

std::int64_t HeapWatch::Growth() const { return HeapLive.load() - FStart; }

std::int64_t HeapWatch::PeakGrowth() const { return HeapPeak.load() - FStart; }
