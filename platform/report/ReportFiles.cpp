/*
 * Reads report files and streams under a size cap, and turns every failure into an EReportError or
 * EReportRefused whose message names the file. A read budget, held in a thread-local chain of
 * nested budgets that share the outermost one's start and counters, refuses input whose parse or
 * model would push the process's memory past a limit. The file also validates UTF-8, with a scalar
 * path and SSSE3 or AVX2 block checks chosen by CPU and length, and converts between UTF-8 and the
 * 1250, 1251 and 1252 code pages, guessing which one a text uses. Finally, Checker walks a
 * document and throws at the first page or object value that is out of range.
 */
#include "report/ReportFiles.h"

#include "vcl/SysUtils.h"
#include "win/Windows.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <malloc.h>
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <unordered_map>

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's runtime (its header does not come with every compiler).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

// An empty file name gives the bare message; otherwise the lead, the name in guillemets and a
// colon come before it.
String FailureText(const char* lead, const String& file, const String& what) {
    return file.empty() ? what : String(lead) + " «" + file + "»: " + what;
}

[[noreturn]] void FailWith(const char* lead, const String& file, const String& what) {
    throw EReportError(FailureText(lead, file, what));
}

}  // namespace

// Read failures raise EReportError, while ReportRefuse below raises EReportRefused with the same
// wording.
void ReportFail(const String& source, const String& what) { FailWith("Не удалось открыть файл", source, what); }

void ReportRefuse(const String& source, const String& what) {
    throw EReportRefused(FailureText("Не удалось открыть файл", source, what));
}

void ReportWriteFail(const String& target, const String& what) { FailWith("Не удалось записать файл", target, what); }

// Each ReportFail throws, so the errno checks below are tried in turn, and an unmatched error
// falls to the generic message. Once the file is open, every failure path closes the descriptor
// before throwing.
String ReadReportFile(const String& fileName) {
    int fd = winOpenRegularFile(fileName.c_str(), O_RDONLY);
    if (fd < 0) {
        // errno is saved at once, since the calls that build the message may change it.
        int error = errno;
        if (error == ENOENT || error == ENOTDIR) ReportFail(fileName, "файл не найден");
        if (error == WIN_ENOTREG || error == EISDIR) ReportFail(fileName, "это не обычный файл");
        if (error == EACCES || error == EPERM) ReportFail(fileName, "нет прав на чтение файла");
        ReportFail(fileName, "файл не открывается (" + SysErrorMessage(error) + ")");
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        int error = errno;
        ::close(fd);
        ReportFail(fileName, "файл не открывается (" + SysErrorMessage(error) + ")");
    }
    // The size is checked before any buffer is allocated, so an oversized file costs no memory.
    if (info.st_size > kReportMaxFileSize) {
        ::close(fd);
        ReportFail(fileName, "файл больше " + IntToStr(kReportMaxFileSize) + " байт");
    }
    String data;
    // Reads at most the size fstat reported; a file that grows meanwhile is cut there.
    data.resize(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::read(fd, data.data() + done, data.size() - done);
        // A read interrupted by a signal is retried.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int error = errno;
            ::close(fd);
            ReportFail(fileName, "файл не читается (" + SysErrorMessage(error) + ")");
        }
        if (n == 0) break;  // the file shrank while being read
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // Trims the buffer to the bytes actually read when the file shrank.
    data.resize(done);
    return data;
}

// ---- Read budget --------------------------------------------------------------------------------

namespace {

// One megabyte, 1048576 bytes, used for the between-look allowance and for the limit shown in
// Refuse's message.
constexpr std::int64_t kMegabyte = 1 << 20;
// What the model costs at most for each element and attribute the parser found: an object with its
// font, frame and kept attributes, or a kept element, and the room its list grows by; an attribute
// kept as a pair of texts. The texts' bytes are copied besides.
constexpr std::int64_t kModelPerElement = 400;
constexpr std::int64_t kModelPerAttribute = 100;
// What the reading may take, as Take is told of it, before the memory is looked at again.
constexpr std::int64_t kTakenBetweenLooks = 16 * kMegabyte;

// The innermost budget alive on this thread. The constructor pushes itself here and the destructor
// restores the outer one, so budgets must end in the reverse order they began.
thread_local TReportReadBudget* ActiveBudget = nullptr;

}  // namespace

// Under the address sanitizer this is the heap bytes allocated. Otherwise it is the resident page
// count, the second field of /proc/self/statm, times the page size: with 4096-byte pages, 25600
// pages give 104857600. Any failure gives 0.
std::int64_t ReportMemoryInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return static_cast<std::int64_t>(__sanitizer_get_current_allocated_bytes());
#else
    int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    char text[128] = {};
    ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0) return 0;
    long long size = 0, resident = 0;
    if (std::sscanf(text, "%lld %lld", &size, &resident) != 2) return 0;
    return static_cast<std::int64_t>(resident) * ::sysconf(_SC_PAGESIZE);
#endif
}

// A nested budget links to the outer one and uses the outermost as FShared, also taking its
// FStart, so every level counts against the same start and counters. Only the outermost measures
// memory here.
TReportReadBudget::TReportReadBudget(std::int64_t limit)
    : FLimit(limit), FOuter(ActiveBudget), FShared(FOuter ? FOuter->FShared : this),
      FUncaught(std::uncaught_exceptions()) {
    FStart = FOuter ? FOuter->FStart : ReportMemoryInUse();
    ActiveBudget = this;
}

// The trim happens only for the outermost budget, and only when it ends during unwinding, which is
// when the uncaught-exception count has risen since construction.
TReportReadBudget::~TReportReadBudget() {
    ActiveBudget = FOuter;
    // After a refusal the parser's blocks and the model's small pieces lie free inside the heap;
    // without this the process would keep holding them.
    if (!FOuter && std::uncaught_exceptions() > FUncaught) ::malloc_trim(0);
}

TReportReadBudget* TReportReadBudget::Active() { return ActiveBudget; }

// Example: with FStart at 100 MB and Allowed() at 500 MB, the room is 400 MB, so the parser may
// grow memory to 400 MB.
bool TReportReadBudget::ParserMayTake(std::size_t bytes) const {
    // A parse that takes all the room is refused anyway once its model is reckoned: stopping at
    // three quarters refuses it sooner and keeps the peak off the limit.
    const std::int64_t room = Allowed() - FStart;
    return ReportMemoryInUse() + static_cast<std::int64_t>(bytes) <= FStart + room - room / 4;
}

void TReportReadBudget::Fit(std::int64_t bytes, const String& source) const {
    if (ReportMemoryInUse() + bytes > Allowed()) Refuse(source);
}

// Example: 1000 elements, 500 attributes and 20000 text bytes reckon 400000 + 50000 + 20000 =
// 470000 bytes against the memory now in use.
void TReportReadBudget::CheckModel(std::int64_t elements, std::int64_t attributes, std::size_t textBytes,
                                   const String& source) const {
    Fit(elements * kModelPerElement + attributes * kModelPerAttribute + static_cast<std::int64_t>(textBytes), source);
}

// Counts kept attributes and their texts through Take, so they share the same allowance.
void TReportReadBudget::Keep(std::int64_t attributes, std::size_t textBytes, const String& source) {
    Take(attributes * kModelPerAttribute + static_cast<std::int64_t>(textBytes), source);
}

// Amortises the memory look: bytes are paid out of an allowance, and memory is measured only when
// the allowance runs short. Example: the first Take of 1 MB sets the allowance to 16 MB and checks
// that 16 MB fits, leaving 15 MB; the next fifteen 1 MB takes pass with no look. All nested
// budgets update the outermost's counters.
void TReportReadBudget::Take(std::int64_t bytes, const String& source) {
    TReportReadBudget& shared = *FShared;
    shared.FTaken += bytes;
    if (bytes <= shared.FTakenAhead) {
        shared.FTakenAhead -= bytes;
        return;
    }
    shared.FTakenAhead = std::max(bytes, kTakenBetweenLooks);
    Fit(shared.FTakenAhead, source);
    shared.FTakenAhead -= bytes;
}

// The limit is shown in whole megabytes, rounded down.
void TReportReadBudget::Refuse(const String& source) const {
    ReportRefuse(source, "для чтения файла программе нужно больше " + IntToStr(FShared->FLimit / kMegabyte) +
                             " МБ памяти: в нём слишком много элементов");
}

// Charges the bytes left in the stream to the active budget before reading. The cap is checked
// again during the read, because the stream may yield more than Size minus Position promised; a
// null stream fails at once.
String ReadReportStream(TStream* stream, const String& source) {
    if (!stream) ReportFail(source, "нет потока");
    std::int64_t left = stream->Size() - stream->Position();
    if (left > kReportMaxFileSize)
        ReportFail(source, "данные больше " + IntToStr(kReportMaxFileSize) + " байт");
    if (TReportReadBudget* budget = TReportReadBudget::Active(); budget && left > 0) budget->Take(left, source);
    String data;
    if (left > 0) data.reserve(static_cast<std::size_t>(left));
    // The 64 KB chunk sits on the stack; a Read returning zero or less ends the data.
    char buffer[65536];
    for (;;) {
        int n = stream->Read(buffer, sizeof buffer);
        if (n <= 0) break;
        if (static_cast<std::int64_t>(data.size()) + n > kReportMaxFileSize)
            ReportFail(source, "данные больше " + IntToStr(kReportMaxFileSize) + " байт");
        data.append(buffer, static_cast<std::size_t>(n));
    }
    return data;
}

void WriteReportFile(const String& fileName, const String& data) {
    SaveFileAtomically(fileName, data.data(), data.size());
}

// Writes in chunks of at most 1 << 30 bytes so each count fits an int; empty data writes nothing.
void WriteReportStream(TStream* stream, const String& data) {
    if (!stream) throw EReportError("нет потока для записи отчёта");
    std::size_t done = 0;
    while (done < data.size()) {
        int chunk = static_cast<int>(std::min<std::size_t>(data.size() - done, 1u << 30));
        stream->WriteBuffer(data.data() + done, chunk);
        done += static_cast<std::size_t>(chunk);
    }
}

namespace {

// Skips eight ASCII bytes at a time until a word has a high bit set, then lets Utf8CharAt decode
// one character. A result of char32_t(-1) makes the whole text invalid.
bool IsValidUtf8Scalar(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        // Runs of ASCII eight bytes at a time.
        while (i + 8 <= text.size()) {
            std::uint64_t word;
            std::memcpy(&word, text.data() + i, 8);
            if (word & 0x8080808080808080ull) break;
            i += 8;
        }
        if (i >= text.size()) break;
        std::size_t length;
        if (Utf8CharAt(text, i, length) == static_cast<char32_t>(-1)) return false;
        i += length;
    }
    return true;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// Sixteen or 32 bytes at a time by table lookups on each byte and the byte before it (the method of
// Keiser and Lemire, "Validating UTF-8 in less than one instruction per byte", 2021): every
// malformed pair of bytes sets a bit that the three tables share, and a continuation byte must
// stand exactly where a lead byte two or three places before asks for one. Large reports are
// mostly non-ASCII text; this keeps their check far below the time of parsing them.
constexpr char Bits(int bits) { return static_cast<char>(bits); }

// The three tables and the limits of lead bytes near a block's end, for blocks of 16 or 32 bytes (a
// 32-byte block looks up each 16-byte half in the same tables).
constexpr int kTooShort = 1 << 0;      // a lead byte or ASCII after a lead byte
constexpr int kTooLong = 1 << 1;       // a continuation after ASCII
constexpr int kOverlong3 = 1 << 2;     // E0 followed by 80..9F
constexpr int kTooLarge = 1 << 3;      // above U+10FFFF
constexpr int kSurrogate = 1 << 4;     // ED followed by A0..BF
constexpr int kOverlong2 = 1 << 5;     // C0 or C1
constexpr int kTooLarge1000 = 1 << 6;  // F5.. followed by 80..8F
constexpr int kOverlong4 = 1 << 6;     // F0 followed by 80..8F
constexpr int kTwoConts = 1 << 7;      // a continuation after a continuation
constexpr int kCarry = kTooShort | kTooLong | kTwoConts;
constexpr int kLarge = kCarry | kTooLarge | kTooLarge1000;
constexpr int kAfterLead = kTooLong | kOverlong2 | kTwoConts;
#define ORBELIN_UTF8_FIRST_HIGH                                                                                \
    Bits(kTooLong), Bits(kTooLong), Bits(kTooLong), Bits(kTooLong), Bits(kTooLong), Bits(kTooLong),          \
        Bits(kTooLong), Bits(kTooLong), Bits(kTwoConts), Bits(kTwoConts), Bits(kTwoConts), Bits(kTwoConts),   \
        Bits(kTooShort | kOverlong2), Bits(kTooShort), Bits(kTooShort | kOverlong3 | kSurrogate),             \
        Bits(kTooShort | kTooLarge | kTooLarge1000 | kOverlong4)
#define ORBELIN_UTF8_FIRST_LOW                                                                                 \
    Bits(kCarry | kOverlong3 | kOverlong2 | kOverlong4), Bits(kCarry | kOverlong2), Bits(kCarry), Bits(kCarry), \
        Bits(kCarry | kTooLarge), Bits(kLarge), Bits(kLarge), Bits(kLarge), Bits(kLarge), Bits(kLarge),          \
        Bits(kLarge), Bits(kLarge), Bits(kLarge), Bits(kLarge | kSurrogate), Bits(kLarge), Bits(kLarge)
#define ORBELIN_UTF8_SECOND_HIGH                                                                               \
    Bits(kTooShort), Bits(kTooShort), Bits(kTooShort), Bits(kTooShort), Bits(kTooShort), Bits(kTooShort),    \
        Bits(kTooShort), Bits(kTooShort), Bits(kAfterLead | kOverlong3 | kTooLarge1000 | kOverlong4),         \
        Bits(kAfterLead | kOverlong3 | kTooLarge), Bits(kAfterLead | kSurrogate | kTooLarge),                 \
        Bits(kAfterLead | kSurrogate | kTooLarge), Bits(kTooShort), Bits(kTooShort), Bits(kTooShort),         \
        Bits(kTooShort)
#define ORBELIN_UTF8_INCOMPLETE -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1
#define ORBELIN_UTF8_LAST_LEADS Bits(0xF0 - 1), Bits(0xE0 - 1), Bits(0xC0 - 1)

// What the check keeps from one block to the next.
struct Utf8Blocks {
    // The last block seen, whose final bytes stand before the next block's first ones.
    __m128i Previous;
    // Lanes still set where the block's last three bytes start a sequence that must continue into
    // the next block.
    __m128i Incomplete;
    // Error bits collected so far; any nonzero byte at the end means invalid.
    __m128i Error;
};
struct Utf8WideBlocks {
    __m256i Previous;
    __m256i Incomplete;
    __m256i Error;
};

#define ORBELIN_SSSE3 __attribute__((target("ssse3")))

// An all-ASCII block only turns a pending incomplete sequence into an error. For other blocks,
// each byte pair is looked up by the previous byte's high nibble, its low nibble and the current
// byte's high nibble, and the three results are ANDed.
ORBELIN_SSSE3 void CheckUtf8Block(Utf8Blocks& state, __m128i input) {
    if (_mm_movemask_epi8(input) == 0) {
        state.Error = _mm_or_si128(state.Error, state.Incomplete);
        state.Previous = input;
        return;
    }
    const __m128i firstHigh = _mm_setr_epi8(ORBELIN_UTF8_FIRST_HIGH);
    const __m128i firstLow = _mm_setr_epi8(ORBELIN_UTF8_FIRST_LOW);
    const __m128i secondHigh = _mm_setr_epi8(ORBELIN_UTF8_SECOND_HIGH);
    // A lead byte in the last three places asks for bytes of the next block.
    const __m128i incompleteAbove = _mm_setr_epi8(ORBELIN_UTF8_INCOMPLETE, ORBELIN_UTF8_LAST_LEADS);
    const __m128i nibble = _mm_set1_epi8(0x0F);
    const __m128i prev1 = _mm_alignr_epi8(input, state.Previous, 15);
    const __m128i high1 = _mm_shuffle_epi8(firstHigh, _mm_and_si128(_mm_srli_epi16(prev1, 4), nibble));
    const __m128i low1 = _mm_shuffle_epi8(firstLow, _mm_and_si128(prev1, nibble));
    const __m128i high2 = _mm_shuffle_epi8(secondHigh, _mm_and_si128(_mm_srli_epi16(input, 4), nibble));
    const __m128i special = _mm_and_si128(_mm_and_si128(high1, low1), high2);
    const __m128i third = _mm_subs_epu8(_mm_alignr_epi8(input, state.Previous, 14), _mm_set1_epi8(0xE0 - 0x80));
    const __m128i fourth = _mm_subs_epu8(_mm_alignr_epi8(input, state.Previous, 13), _mm_set1_epi8(0xF0 - 0x80));
    const __m128i must = _mm_and_si128(_mm_or_si128(third, fourth), _mm_set1_epi8(Bits(0x80)));
    // The XOR flags each place where a required continuation and a continuation-after-continuation
    // disagree.
    state.Error = _mm_or_si128(state.Error, _mm_xor_si128(must, special));
    // Subtracting 0xFF zeroes the first thirteen lanes; the last three stay nonzero only for bytes
    // at or above their lead-byte limits.
    state.Incomplete = _mm_subs_epu8(input, incompleteAbove);
    state.Previous = input;
}

// The check of the bytes from i on, sixteen at a time, the last few padded with blanks (which also
// tell an incomplete last character).
ORBELIN_SSSE3 bool FinishUtf8Ssse3(Utf8Blocks& state, std::string_view text, std::size_t i) {
    for (; i + 16 <= text.size(); i += 16)
        CheckUtf8Block(state, _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i)));
    char tail[16];
    std::memset(tail, ' ', sizeof tail);
    // Copies the fewer than 16 leftover bytes, possibly none. The padded block is always checked,
    // so a sequence cut off at the end is caught either here or by the OR of Incomplete below.
    std::memcpy(tail, text.data() + i, text.size() - i);
    CheckUtf8Block(state, _mm_loadu_si128(reinterpret_cast<const __m128i*>(tail)));
    const __m128i error = _mm_or_si128(state.Error, state.Incomplete);
    // The text is valid only if all 16 bytes of the combined error are zero.
    return _mm_movemask_epi8(_mm_cmpeq_epi8(error, _mm_setzero_si128())) == 0xFFFF;
}

ORBELIN_SSSE3 bool IsValidUtf8Ssse3(std::string_view text) {
    Utf8Blocks state{_mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128()};
    return FinishUtf8Ssse3(state, text, 0);
}

// The same on 32 bytes at a time; the bytes before each half come from across the halves.
#define ORBELIN_AVX2 __attribute__((target("avx2")))

ORBELIN_AVX2 void CheckUtf8Block(Utf8WideBlocks& state, __m256i input) {
    if (_mm256_movemask_epi8(input) == 0) {
        state.Error = _mm256_or_si256(state.Error, state.Incomplete);
        state.Previous = input;
        return;
    }
    const __m256i firstHigh = _mm256_setr_epi8(ORBELIN_UTF8_FIRST_HIGH, ORBELIN_UTF8_FIRST_HIGH);
    const __m256i firstLow = _mm256_setr_epi8(ORBELIN_UTF8_FIRST_LOW, ORBELIN_UTF8_FIRST_LOW);
    const __m256i secondHigh = _mm256_setr_epi8(ORBELIN_UTF8_SECOND_HIGH, ORBELIN_UTF8_SECOND_HIGH);
    // The low half is never incomplete, because the high half always follows it within the same
    // block.
    const __m256i incompleteAbove = _mm256_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                                     ORBELIN_UTF8_INCOMPLETE, ORBELIN_UTF8_LAST_LEADS);
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    // The previous block's last half and this block's first half: what alignr shifts in per half.
    const __m256i across = _mm256_permute2x128_si256(state.Previous, input, 0x21);
    const __m256i prev1 = _mm256_alignr_epi8(input, across, 15);
    const __m256i high1 = _mm256_shuffle_epi8(firstHigh, _mm256_and_si256(_mm256_srli_epi16(prev1, 4), nibble));
    const __m256i low1 = _mm256_shuffle_epi8(firstLow, _mm256_and_si256(prev1, nibble));
    const __m256i high2 = _mm256_shuffle_epi8(secondHigh, _mm256_and_si256(_mm256_srli_epi16(input, 4), nibble));
    const __m256i special = _mm256_and_si256(_mm256_and_si256(high1, low1), high2);
    const __m256i third = _mm256_subs_epu8(_mm256_alignr_epi8(input, across, 14), _mm256_set1_epi8(0xE0 - 0x80));
    const __m256i fourth = _mm256_subs_epu8(_mm256_alignr_epi8(input, across, 13), _mm256_set1_epi8(0xF0 - 0x80));
    const __m256i must = _mm256_and_si256(_mm256_or_si256(third, fourth), _mm256_set1_epi8(Bits(0x80)));
    state.Error = _mm256_or_si256(state.Error, _mm256_xor_si256(must, special));
    state.Incomplete = _mm256_subs_epu8(input, incompleteAbove);
    state.Previous = input;
}

ORBELIN_AVX2 bool IsValidUtf8Avx2(std::string_view text) {
    Utf8WideBlocks wide{_mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_setzero_si256()};
    std::size_t i = 0;
    for (; i + 32 <= text.size(); i += 32)
        CheckUtf8Block(wide, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text.data() + i)));
    // The rest by sixteen bytes, carrying on from the last half block.
    Utf8Blocks state{_mm256_extracti128_si256(wide.Previous, 1), _mm256_extracti128_si256(wide.Incomplete, 1),
                              _mm_or_si128(_mm256_castsi256_si128(wide.Error), _mm256_extracti128_si256(wide.Error, 1))};
    return FinishUtf8Ssse3(state, text, i);
}
#endif

}  // namespace

// The CPU features are detected once and cached. Texts of 256 bytes or more take AVX2, those of 64
// or more take SSSE3, and shorter ones, or other builds, take the scalar check.
bool IsValidUtf8(std::string_view text) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    static const bool avx2 = __builtin_cpu_supports("avx2");
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    if (avx2 && text.size() >= 256) return IsValidUtf8Avx2(text);
    if (ssse3 && text.size() >= 64) return IsValidUtf8Ssse3(text);
#endif
    return IsValidUtf8Scalar(text);
}

// ---- Code pages ----------------------------------------------------------------------------------

namespace {

// Unicode of the bytes 0x80 to 0xFF; bytes a code page leaves undefined stand for themselves, as
// Windows converts them.
const char16_t kCp1250[128] = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021, 0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, 0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9};
const char16_t kCp1251[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F};
const char16_t kCp1252[128] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7, 0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,
    0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7, 0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF,
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7, 0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF,
    0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7, 0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF};

// Any code page other than 1250 or 1251 uses the 1252 table.
const char16_t* CodePageTable(TReportCodePage codePage) {
    return codePage == cp1250 ? kCp1250 : codePage == cp1251 ? kCp1251 : kCp1252;
}

}  // namespace

// Codes below 0x80 map to themselves. The reverse maps are built once, on the first call, from the
// same tables; emplace keeps the first byte found for a code. A code no table byte gives returns
// -1.
int CodePageByte(char32_t code, TReportCodePage codePage) {
    if (code < 0x80) return static_cast<int>(code);
    using Index = std::unordered_map<char32_t, std::uint8_t>;
    static const auto indexOf = [](TReportCodePage page) {
        Index index;
        const char16_t* table = CodePageTable(page);
        for (int b = 0; b < 128; ++b) index.emplace(table[b], static_cast<std::uint8_t>(0x80 + b));
        return index;
    };
    static const Index cp1250Index = indexOf(cp1250), cp1251Index = indexOf(cp1251), cp1252Index = indexOf(cp1252);
    const Index& index = codePage == cp1250 ? cp1250Index : codePage == cp1251 ? cp1251Index : cp1252Index;
    const auto found = index.find(code);
    return found == index.end() ? -1 : found->second;
}

// Returns the offset of the first character the code page cannot hold, leaving out with the bytes
// converted before it, or npos when all of them convert.
std::size_t Utf8ToCodePage(std::string_view text, TReportCodePage codePage, String& out) {
    out.clear();
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length;
        const char32_t code = Utf8CharAt(text, i, length);
        const int byte = CodePageByte(code, codePage);
        if (byte < 0) return i;
        out += static_cast<char>(byte);
        i += length;
    }
    return String::npos;
}

// Keeps up to chars characters. A lead byte whose sequence runs past the end or is not valid UTF-8
// counts as one byte, so a damaged name still advances. A name that fits is returned whole;
// otherwise its first chars characters are followed by "...".
String ReportQuotedName(std::string_view name, std::size_t chars) {
    std::size_t at = 0;
    for (std::size_t count = 0; at < name.size() && count < chars; ++count) {
        const auto lead = static_cast<unsigned char>(name[at]);
        std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (at + length > name.size() || !IsValidUtf8(name.substr(at, length))) length = 1;
        at += length;
    }
    if (at >= name.size()) return String(name);
    return String(name.substr(0, at)) + "...";
}

// ASCII is copied; each other byte goes through the table, and the reserve allows 1.5 output bytes
// per input byte.
String CodePageToUtf8(std::string_view text, TReportCodePage codePage) {
    const char16_t* table = CodePageTable(codePage);
    String out;
    out.reserve(text.size() + text.size() / 2);
    for (char ch : text) {
        auto b = static_cast<unsigned char>(ch);
        if (b < 0x80) out += ch;
        else AppendUtf8(out, table[b - 0x80]);
    }
    return out;
}

// Counts high bytes, those at 0xC0 or above with a neighbour also at 0xC0 or above, and those in
// kCentral. Text with no high bytes is taken as 1252. If at least half are paired, it is 1251;
// else if at least one in twenty is in kCentral, it is 1250; otherwise 1252. Examples: 10 high
// bytes with 6 paired give 12 ≥ 10, so 1251; 40 high bytes with 2 in kCentral give 40 ≥ 40, so
// 1250.
TReportCodePage GuessCodePage(std::string_view text) {
    // Bytes that are letters of Polish, Czech and their neighbours in 1250 but signs in 1252.
    static constexpr std::string_view kCentral = "\x8C\x8F\x9C\x9F\xA3\xA5\xB3\xB9\xBF";
    std::size_t high = 0, paired = 0, central = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) continue;
        ++high;
        const bool before = i > 0 && static_cast<unsigned char>(text[i - 1]) >= 0xC0;
        const bool after = i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0xC0;
        if (b >= 0xC0 && (before || after)) ++paired;
        if (kCentral.find(static_cast<char>(b)) != std::string_view::npos) ++central;
    }
    if (high == 0) return cp1252;
    if (paired * 2 >= high) return cp1251;
    if (central * 20 >= high) return cp1250;
    return cp1252;
}

// ---- Document check ------------------------------------------------------------------------------

namespace {

// Walks a document depth-first and throws at the first value out of range. FPage and FObject track
// where it is, so the message names the page and object. Only the first failure is ever reported.
class Checker {
public:
    Checker(const String& source, bool writing) : FSource(source), FWriting(writing) {}

    // Page and object counts are checked before any page is walked.
    void Document(const TReportDocument& document) {
        if (document.PageCount() > kReportMaxPages) Refuse("больше " + IntToStr(kReportMaxPages) + " страниц");
        if (document.ObjectCount() > kReportMaxObjects) Refuse("больше " + IntToStr(kReportMaxObjects) + " объектов");
        for (int i = 0; i < document.PageCount(); ++i) Page(document.Pages[static_cast<std::size_t>(i)], i);
    }

    // Checks one object on its own: its children and nesting depth are not walked.
    void Object(const TReportObject& object, int pageIndex) {
        FPage = pageIndex;
        Object(object);
    }

private:
    // Pages are numbered from 1 in the message, and an object without a name is shown as "(без
    // имени)".
    [[noreturn]] void Fail(const String& what) const {
        String where = "страница " + IntToStr(FPage + 1);
        if (FObject) where += ", объект " + (FObject->Name.empty() ? String("(без имени)") : "«" + ReportQuotedName(FObject->Name) + "»");
        Refuse(where + ": " + what);
    }

    // Chooses the write or read lead for the message; both calls throw.
    [[noreturn]] void Refuse(const String& what) const {
        if (FWriting) ReportWriteFail(FSource, what);
        ReportFail(FSource, what);
    }

    // NaN and infinities fail, as well as values outside [low, high].
    void Number(double value, double low, double high, const char* name) const {
        if (!std::isfinite(value) || value < low || value > high)
            Fail(String(name) + " вне допустимых пределов (" + FloatToStr(value) + ")");
    }

    // The length is in bytes, checked before the UTF-8 check.
    void Text(const String& text, std::size_t limit, const char* name) const {
        if (text.size() > limit) Fail(String(name) + " длиннее " + IntToStr(limit) + " байт");
        if (!IsValidUtf8(text)) Fail(String(name) + ": неверный UTF-8");
    }

    void Font(const TReportFont& font) const {
        Text(font.Name, kReportMaxNameLength, "имя шрифта");
        if (font.Height < -kReportMaxFontHeight || font.Height > kReportMaxFontHeight) Fail("высота шрифта вне допустимых пределов");
        // The style bits are compared, as a number, with the four known styles together.
        if (font.Style.Bits() > (TFontStyles{fsBold, fsItalic, fsUnderline, fsStrikeOut}).Bits())
            Fail("неизвестный стиль шрифта");
    }

    // Clears FObject so page failures name no object. Margins may range from 0 up to the paper's
    // width or height, and objects are checked only once the page is built.
    void Page(const TReportPage& page, int index) {
        FPage = index;
        FObject = nullptr;
        Text(page.Name, kReportMaxNameLength, "имя страницы");
        Number(page.PaperWidth, 1, kReportMaxPaperSize, "ширина бумаги");
        Number(page.PaperHeight, 1, kReportMaxPaperSize, "высота бумаги");
        if (page.PaperSize < 0 || page.PaperSize > 0xFFFF) Fail("код размера бумаги вне допустимых пределов");
        Number(page.LeftMargin, 0, page.PaperWidth, "левое поле");
        Number(page.RightMargin, 0, page.PaperWidth, "правое поле");
        Number(page.TopMargin, 0, page.PaperHeight, "верхнее поле");
        Number(page.BottomMargin, 0, page.PaperHeight, "нижнее поле");
        if (page.Orientation != poPortrait && page.Orientation != poLandscape) Fail("неизвестная ориентация");
        if (page.ObjectCount() > kReportMaxObjectsPerPage)
            Fail("больше " + IntToStr(kReportMaxObjectsPerPage) + " объектов на странице");
        Font(page.Font);
        if (page.Built()) Objects(page.Objects(), 0);
    }

    // The page's top objects are depth 0, and a level deeper than kReportMaxDepth fails before any
    // of its objects is checked.
    void Objects(const std::vector<std::unique_ptr<TReportObject>>& objects, int depth) {
        if (depth > kReportMaxDepth) Fail("объекты вложены слишком глубоко");
        for (const auto& object : objects) {
            Object(*object);
            Objects(object->Children, depth + 1);
        }
    }

    // Checks shared fields first, then those of the object's kind; kinds not listed check nothing
    // more. FObject is cleared at the end so later page-level failures name no object.
    void Object(const TReportObject& object) {
        FObject = &object;
        Text(object.Name, kReportMaxNameLength, "имя");
        Number(object.Bounds.Left, -kReportMaxCoordinate, kReportMaxCoordinate, "Left");
        Number(object.Bounds.Top, -kReportMaxCoordinate, kReportMaxCoordinate, "Top");
        Number(object.Bounds.Width, -kReportMaxCoordinate, kReportMaxCoordinate, "Width");
        Number(object.Bounds.Height, -kReportMaxCoordinate, kReportMaxCoordinate, "Height");
        Number(object.Frame.Width, 0, kReportMaxFrameWidth, "толщина рамки");
        if (object.Frame.Sides.Bits() > ftAllSides.Bits()) Fail("неизвестные стороны рамки");
        if (object.Frame.Style < fsSolid || object.Frame.Style > fsSquare) Fail("неизвестный стиль рамки");
        // Only restriction bits up to rfDontEdit may be set.
        if (object.Restrictions.Bits() >= (1u << (rfDontEdit + 1))) Fail("неизвестные ограничения");
        switch (object.Kind()) {
            case rkText: {
                const auto& text = static_cast<const TReportText&>(object);
                Text(text.Text, kReportMaxTextLength, "текст");
                Font(text.Font);
                if (text.HAlign < haLeft || text.HAlign > haBlock) Fail("неизвестное выравнивание по горизонтали");
                if (text.VAlign < vaTop || text.VAlign > vaCenter) Fail("неизвестное выравнивание по вертикали");
                Number(text.GapX, -kReportMaxCoordinate, kReportMaxCoordinate, "GapX");
                Number(text.GapY, -kReportMaxCoordinate, kReportMaxCoordinate, "GapY");
                Number(text.LineSpacing, -kReportMaxCoordinate, kReportMaxCoordinate, "LineSpacing");
                break;
            }
            case rkShape: {
                auto shape = static_cast<const TReportShape&>(object).Shape;
                if (shape < skRectangle || shape > skDiagonal2) Fail("неизвестный вид фигуры");
                break;
            }
            case rkPicture: {
                const auto& picture = static_cast<const TReportPicture&>(object);
                if (picture.Image.Bytes().size() > kReportMaxPictureBytes)
                    Fail("рисунок больше " + IntToStr(kReportMaxPictureBytes) + " байт");
                break;
            }
            case rkBand: Font(static_cast<const TReportBand&>(object).Font); break;
            case rkBarCode: {
                const auto& code = static_cast<const TReportBarCode&>(object);
                Text(code.Text, kReportMaxTextLength, "текст штрихкода");
                Font(code.Font);
                Number(code.Zoom, 0, 1000, "Zoom");
                break;
            }
            // Rich text may be sixteen times the plain text limit.
            case rkRichText: Text(static_cast<const TReportRichText&>(object).Rtf, kReportMaxTextLength * 16, "RTF"); break;
            default: break;
        }
        FObject = nullptr;
    }

    const String& FSource;
    const bool FWriting;
    int FPage = 0;
    const TReportObject* FObject = nullptr;
};

}  // namespace

// source names the file in messages; writing chooses the write wording.
void CheckReportDocument(const TReportDocument& document, const String& source, bool writing) {
    Checker(source, writing).Document(document);
}

void CheckReportObject(const TReportObject& object, int pageIndex, const String& source) {
    Checker(source, false).Object(object, pageIndex);
}
