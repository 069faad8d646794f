// A page of shapes drawn without a pen, at a scale: an elliptic gradient, a rectangular one and a
// filled rounded rectangle, one below the other from (100, 100) at scale 1.
#pragma once

#include "report/ReportModel.h"

#include <memory>

inline TReportDocument ShapesWithoutAPen(double scale) {
    TReportDocument pages;
    TReportPage& page = pages.AddPage();
    page.PaperWidth = page.PaperHeight = 210 * scale;
    for (const auto& [style, top] : {std::pair(gsElliptic, 100.0), std::pair(gsRectangle, 550.0)}) {
        auto gradient = std::make_unique<TReportGradient>();
        gradient->Bounds = {100 * scale, top * scale, 300 * scale, 200 * scale};
        gradient->Style = style;
        gradient->BeginColor = clYellow;
        gradient->EndColor = clNavy;
        page.Add(std::move(gradient));
    }
    auto box = std::make_unique<TReportShape>();
    box->Bounds = {100 * scale, 400 * scale, 300 * scale, 100 * scale};
    box->Shape = skRoundRectangle;
    box->Color = clRed;
    box->Frame.Color = clNone;
    page.Add(std::move(box));
    return pages;
}
