// Drawing report pages against the floor of drawing the same texts with the toolkit alone. The pages
// are the samples' invoice and register pages and a page of long wrapped paragraphs, kept to their
// text objects (no fills, frames, lines or pictures), so that everything drawn is text. The floor
// replays, with QPainter::drawText, every run of text the renderer handed to the painter (font,
// colour, clip, baseline and text, recorded once beforehand) onto a blank page: what any renderer of
// these texts has to pay. Goal: the renderer at most 1.5 times the floor, and both pictures the same
// to the pixel.
//
// Beside them, the sample page of 200 texts of about 1 MB each, of which each box shows two lines:
// plain texts wrapped in every alignment, unbroken lines, texts with HTML tags and turned texts.
// Goal: the page drawn within 1 s.
#include "bench/BenchStart.h"
#include "bench/MedianReporter.h"
#include "report/ReportRenderer.h"
#include "report/ReportSamples.h"
#include "vcl/Forms.h"
#include "vcl/Graphics_p.h"
#include "win/Gdi_p.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kGoal = 1.5;
constexpr double kLongTextsGoalMs = 1000;

// A paragraph of 120 words, the kind of text terms and notes hold.
String Paragraph(int seed) { return ReportSamples::Terms(seed, 120); }

TReportDocument ParagraphPage() {
    TReportDocument document = ReportSamples::LongReport(1);
    TReportPage& page = document.Pages.front();
    page.Objects().clear();
    const THAlign aligns[] = {haLeft, haCenter, haRight};
    const TVAlign valigns[] = {vaTop, vaCenter, vaBottom};
    for (int i = 0; i < 9; ++i) {
        auto text = std::make_unique<TReportText>();
        text->Name = "mTerms" + std::to_string(i + 1);
        text->Bounds = {0, 110.0 * i, 600, 105};
        text->Text = Paragraph(i);
        text->Font.Height = -11;
        text->HAlign = aligns[i % 3];
        text->VAlign = valigns[i / 3];
        page.Add(std::move(text));
    }
    return document;
}

// The pages with nothing but their text objects, unfilled and unframed.
std::vector<TReportPage> TextPages() {
    std::vector<TReportDocument> documents;
    documents.push_back(ReportSamples::Invoice());
    documents.push_back(ReportSamples::LongReport(3));
    documents.push_back(ParagraphPage());
    std::vector<TReportPage> pages;
    for (TReportDocument& document : documents) {
        for (TReportPage& page : document.Pages) {
            std::vector<std::unique_ptr<TReportObject>> texts;
            for (auto& object : page.Objects()) {
                if (object->Kind() != rkText) continue;
                object->Color = clNone;
                object->Frame.Sides = TFrameSides();
                texts.push_back(std::move(object));
            }
            page.Objects() = std::move(texts);
            pages.push_back(std::move(page));
        }
    }
    return pages;
}

struct Sample {
    std::vector<TReportPage> Pages;
    std::vector<std::vector<GdiPaintedText>> Runs;  // per page, as the renderer drew them
    std::vector<QImage> Rendered;                    // per page, the renderer's picture
};

void Blank(QImage& image) { image.fill(Qt::white); }

void Render(const TReportPage& page, TBitmap& bitmap) {
    const TSize size = TReportRenderer::PageSize(page, 1.0);
    bitmap.SetSize(size.cx, size.cy);
    bitmap.Canvas()->Brush()->SetColor(clWhite);
    bitmap.Canvas()->FillRect(Rect(0, 0, size.cx, size.cy));
    TReportRenderer::DrawPage(bitmap.Canvas(), page, 0, 0, 1.0, false);
}

void Replay(const std::vector<GdiPaintedText>& runs, QImage& image) {
    Blank(image);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    for (const GdiPaintedText& run : runs) {
        if (run.clip.isEmpty()) painter.setClipping(false);
        else painter.setClipRegion(run.clip);
        painter.setFont(run.font);
        painter.setPen(run.color);
        painter.drawText(run.baseline, run.text);
    }
}

const Sample& TheSample() {
    static const Sample* sample = [] {
        auto* s = new Sample;
        s->Pages = TextPages();
        TBitmap bitmap;
        for (const TReportPage& page : s->Pages) {
            std::vector<GdiPaintedText> runs;
            gdiSetPaintedTextRecorder([&runs](const GdiPaintedText& run) { runs.push_back(run); });
            Render(page, bitmap);
            gdiSetPaintedTextRecorder(nullptr);
            s->Runs.push_back(std::move(runs));
            s->Rendered.push_back(bitmap.Image().convertToFormat(QImage::Format_RGB32));
        }
        return s;
    }();
    return *sample;
}

std::int64_t RunCount(const Sample& sample) {
    std::int64_t runs = 0;
    for (const auto& page : sample.Runs) runs += static_cast<std::int64_t>(page.size());
    return runs;
}

void BM_ToolkitFloor(benchmark::State& state) {
    const Sample& sample = TheSample();
    std::vector<QImage> images;
    for (const QImage& rendered : sample.Rendered) images.emplace_back(rendered.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        for (std::size_t i = 0; i < sample.Pages.size(); ++i) Replay(sample.Runs[i], images[i]);
        benchmark::ClobberMemory();
    }
    for (std::size_t i = 0; i < images.size(); ++i)
        if (images[i] != sample.Rendered[i]) {
            state.SkipWithError(("page " + std::to_string(i + 1) + " differs from the renderer's").c_str());
            break;
        }
    state.counters["pages"] = static_cast<double>(sample.Pages.size());
    state.counters["runs"] = static_cast<double>(RunCount(sample));
}

void BM_RenderPages(benchmark::State& state) {
    const Sample& sample = TheSample();
    TBitmap bitmap;
    for (auto _ : state) {
        for (const TReportPage& page : sample.Pages) Render(page, bitmap);
        benchmark::ClobberMemory();
    }
    state.counters["pages"] = static_cast<double>(sample.Pages.size());
}

void BM_RenderLongTexts(benchmark::State& state) {
    static const TReportDocument document = ReportSamples::LongTexts();
    TBitmap bitmap;
    for (auto _ : state) {
        Render(document.Pages.front(), bitmap);
        benchmark::ClobberMemory();
    }
}

// Breaking a text of n words that all fit on one line: every line break candidate is weighed, so
// this shows how the cost grows with the words of a line (it must grow linearly).
void BM_WordBreakOneLine(benchmark::State& state) {
    String text;
    for (int i = 0; i < state.range(0); ++i) text += i == 0 ? "Платеж" : " платеж";
    TBitmap bitmap;
    bitmap.SetSize(1, 1);
    HDC dc = bitmap.Canvas()->Handle();
    for (auto _ : state) {
        RECT r{0, 0, 1 << 30, 0};
        benchmark::DoNotOptimize(DrawTextA(dc, text.c_str(), -1, &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX));
    }
    state.SetComplexityN(state.range(0));
}

void Configure(benchmark::internal::Benchmark* benchmark) {
    benchmark->Unit(benchmark::kMillisecond)->MinTime(1)->UseRealTime()->Repetitions(3)->DisplayAggregatesOnly(true);
}

BENCHMARK(BM_ToolkitFloor)->Apply(Configure);
BENCHMARK(BM_RenderPages)->Apply(Configure);
BENCHMARK(BM_RenderLongTexts)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->DisplayAggregatesOnly(true);
BENCHMARK(BM_WordBreakOneLine)->RangeMultiplier(4)->Range(64, 16384)->Complexity(benchmark::oN);

}  // namespace

int main(int argc, char** argv) {
    if (!StartBenchmarks(argc, argv)) return 1;
    const Sample& sample = TheSample();
    std::printf("%zu text-only pages, %lld runs of text\n", sample.Pages.size(), static_cast<long long>(RunCount(sample)));
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (auto longTexts = reporter.Median.find("BM_RenderLongTexts"); longTexts != reporter.Median.end())
        std::printf("\nMedian time for the page of 200 texts of 1 MB: %.1f ms; goal, within %.0f ms: %s\n",
                    longTexts->second, kLongTextsGoalMs, longTexts->second <= kLongTextsGoalMs ? "met" : "not met");
    auto floor = reporter.Median.find("BM_ToolkitFloor");
    auto render = reporter.Median.find("BM_RenderPages");
    if (floor == reporter.Median.end() || render == reporter.Median.end()) return reporter.Failed ? 1 : 0;
    const double ratio = render->second / floor->second;
    std::printf("\nMedian time for all pages: renderer %.2f ms, toolkit floor %.2f ms: %.2f x\n", render->second,
                floor->second, ratio);
    std::printf("Goal, at most %.1f x the floor with the same pixels: %s\n", kGoal,
                ratio <= kGoal && !reporter.Failed ? "met" : "not met");
    return reporter.Failed ? 1 : 0;
}
