// The rich text of one cell laid out in rows and drawn on a canvas.
#include "spreadsheet/richtext/XLSRichPainter.h"

#include <algorithm>

namespace xls {

namespace {

// The byte after the UTF-8 character at APos.
std::size_t NextChar(std::string_view AText, std::size_t APos) {
    ++APos;
    while (APos < AText.size() && (static_cast<unsigned char>(AText[APos]) & 0xC0) == 0x80)
        ++APos;
    return APos;
}

} // namespace

TXLSRichPainter::TXLSRichPainter(TXLSRichCanvas* ACanvas) : FCanvas(ACanvas) {
    FCharRuns.FSplitAtCR = true;
    FRows.reserve(64);
}

void TXLSRichPainter::AssignText(std::string_view S, const TXc12XF* XF, const TXc12FontRun* FR,
                                 int32_t FontRunCount) {
    FXF = XF;
    FCharRuns.Clear();
    FRows.clear();
    FRowCount = 0;
    FTotHeight = 0;
    if (XF) {
        FHorizAlign = XF->Alignment().HorizAlignment;
        FVertAlign = XF->Alignment().VertAlignment;
    } else {
        FHorizAlign = chaGeneral;
        FVertAlign = cvaTop;
    }
    FCharRuns.Add(S, XF ? XF->Font() : nullptr, FR, FontRunCount);
}

void TXLSRichPainter::SetItemFont(const TXLSFormattedTextItem& AItem) {
    FCanvas->SetFont(AItem.FFont ? AItem.FFont : (FXF ? FXF->Font() : nullptr));
}

// Rows from the pieces: a row ends after a piece followed by a line break; a word that does
// not fit on a row holding something starts the next row; a word wider than a whole row is cut
// by characters (at least one per row, so a row of no width still progresses). Blanks at a
// row's end do not count in its width; a run of blanks never starts a row.
void TXLSRichPainter::Paginate() {
    FRows.clear();
    FTotHeight = 0;
    const int32_t limit = std::max(FPaintWidth, 1);
    TXLSRichRow row;
    bool open = false, filled = false;
    int32_t x = 0;
    auto start = [&](int32_t AItem, std::size_t APos) {
        row = TXLSRichRow();
        row.CR1 = row.CR2 = AItem;
        row.CP1 = static_cast<int32_t>(APos) + 1;
        row.CP2 = static_cast<int32_t>(APos);
        open = true;
        filled = false;
        x = 0;
    };
    auto metrics = [&] {
        int32_t a = 0, d = 0;
        FCanvas->FontMetrics(a, d);
        row.Ascent = std::max(row.Ascent, a);
        row.Descent = std::max(row.Descent, d);
    };
    auto finish = [&] {
        row.Height = row.Ascent + row.Descent;
        FTotHeight += row.Height;
        FRows.push_back(row);
        open = false;
    };
    auto place = [&](int32_t AItem, std::size_t AEnd, int32_t ATrimmed, int32_t AFull) {
        row.CR2 = AItem;
        row.CP2 = static_cast<int32_t>(AEnd);
        if (ATrimmed >= 0) row.Width = x + ATrimmed;
        x += AFull;
        filled = true;
    };
    for (int32_t i = 0; i < FCharRuns.Count(); ++i) {
        const TXLSFormattedTextItem& item = *FCharRuns.GetItems(i);
        const std::string_view text = item.FText;
        SetItemFont(item);
        if (!open) start(i, 0);
        metrics();
        std::size_t pos = 0;
        while (pos < text.size()) {
            std::size_t wordEnd = text.find(' ', pos);
            if (wordEnd == std::string_view::npos) wordEnd = text.size();
            const std::size_t tokenEnd =
                std::min(text.find_first_not_of(' ', wordEnd), text.size());
            const int32_t ww = FCanvas->TextWidth(text.substr(pos, wordEnd - pos));
            if (ww == 0) { // blanks stay on their row, where they take no width
                place(i, tokenEnd, -1, FCanvas->TextWidth(text.substr(pos, tokenEnd - pos)));
                pos = tokenEnd;
                continue;
            }
            if (filled && x + ww > limit) {
                finish();
                start(i, pos);
                metrics();
            }
            if (ww <= limit - x) {
                place(i, tokenEnd, ww, FCanvas->TextWidth(text.substr(pos, tokenEnd - pos)));
                pos = tokenEnd;
                continue;
            }
            // Wider than a row: as many characters as fit, at least one.
            std::size_t end = NextChar(text, pos);
            for (std::size_t next; end < wordEnd && (next = NextChar(text, end)) <= wordEnd &&
                                   FCanvas->TextWidth(text.substr(pos, next - pos)) <= limit - x;)
                end = next;
            const int32_t w = FCanvas->TextWidth(text.substr(pos, end - pos));
            place(i, end, w, w);
            pos = end;
            if (pos < wordEnd) {
                finish();
                start(i, pos);
                metrics();
            }
        }
        if (item.FNewLine) finish();
    }
    if (open) finish();
    FRowCount = static_cast<int32_t>(FRows.size());
}

int32_t TXLSRichPainter::CalcHeight(int32_t APaintWidth) {
    FPaintWidth = APaintWidth + 1;
    Paginate();
    return FTotHeight;
}

int32_t TXLSRichPainter::CalcWidth() {
    int32_t widest = 0, line = 0;
    for (int32_t i = 0; i < FCharRuns.Count(); ++i) {
        const TXLSFormattedTextItem& item = *FCharRuns.GetItems(i);
        SetItemFont(item);
        line += FCanvas->TextWidth(item.FText);
        if (item.FNewLine || i == FCharRuns.Count() - 1) {
            widest = std::max(widest, line);
            line = 0;
        }
    }
    return widest;
}

// Alignments beyond left, centre and right place the row as left does.
int32_t TXLSRichPainter::CalcX(int32_t AX1, int32_t AX2, const TXLSRichRow& ARow) const {
    switch (FHorizAlign) {
    case chaCenter:
    case chaCenterContinuous:
        return AX1 + (AX2 - AX1) / 2 - ARow.Width / 2;
    case chaRight:
        return AX2 - ARow.Width;
    default:
        return AX1;
    }
}

// A centred block has its middle at the rectangle's; alignments beyond top, centre and bottom
// place the text as top does.
int32_t TXLSRichPainter::CalcY(int32_t AY1, int32_t AY2) const {
    switch (FVertAlign) {
    case cvaCenter:
        return AY1 + (AY2 - AY1) / 2 - FTotHeight / 2;
    case cvaBottom:
        return AY2 - FTotHeight;
    default:
        return AY1;
    }
}

void TXLSRichPainter::DrawCharRun(const TXLSFormattedTextItem& AItem, int32_t AStart,
                                  int32_t ACount, int32_t& AX, int32_t AY) {
    if (ACount <= 0 || AStart < 1 || static_cast<std::size_t>(AStart) > AItem.FText.size()) return;
    SetItemFont(AItem);
    const std::string_view piece = std::string_view(AItem.FText).substr(AStart - 1, ACount);
    FCanvas->TextOut(AX, AY, piece);
    AX += FCanvas->TextWidth(piece);
}

void TXLSRichPainter::DrawText(int32_t AX1, int32_t AY1, int32_t AX2, int32_t AY2) {
    FPaintWidth = AX2 - AX1 + 1;
    Paginate();
    int32_t y = CalcY(AY1, AY2);
    for (const TXLSRichRow& row : FRows) {
        int32_t x = CalcX(AX1, AX2, row);
        y += row.Ascent;
        for (int32_t k = row.CR1; k <= row.CR2; ++k) {
            const TXLSFormattedTextItem& item = *FCharRuns.GetItems(k);
            const int32_t from = k == row.CR1 ? row.CP1 : 1;
            const int32_t to = k == row.CR2 ? row.CP2 : static_cast<int32_t>(item.FText.size());
            DrawCharRun(item, from, to - from + 1, x, y);
        }
        y += row.Descent;
    }
}

std::string TXLSRichPainter::RowText(int32_t AIndex) const {
    const TXLSRichRow& row = Rows(AIndex);
    std::string s;
    for (int32_t k = row.CR1; k <= row.CR2; ++k) {
        const std::string& t = FCharRuns.GetItems(k)->FText;
        const int32_t from = k == row.CR1 ? row.CP1 : 1;
        const int32_t to = k == row.CR2 ? row.CP2 : static_cast<int32_t>(t.size());
        if (to >= from)
            s += t.substr(static_cast<std::size_t>(from - 1), std::size_t(to - from + 1));
    }
    return s;
}

} // namespace xls
