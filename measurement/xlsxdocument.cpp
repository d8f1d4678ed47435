/*
 * Wraps libxlsxwriter behind rows and columns counted from 1. The constructor makes the workbook
 * for a fixed path, and addSheet switches the current sheet. Every write checks that the cell lies
 * in the sheet, then hands 0-based coordinates and a cached library format to the library. Library
 * formats are made once per distinct XlsxFormat key and kept in hFormats until save. Column widths
 * are collected for the current sheet and written as joined runs when the next sheet is added or
 * on save, so a sheet's widths must be set while it is current. Library errors are logged and
 * become false results.
 */
#include "xlsxdocument.h"

#include "logger.h"

#include <QFile>
#include <QRegularExpression>

#include <xlsxwriter.h>

namespace {

// The library counts from 0 and keeps colour 0 for "unset"; black has its own value.
lxw_color_t libraryColor(uint32_t nRgb)
{
    return nRgb == 0 ? lxw_color_t(LXW_COLOR_BLACK) : lxw_color_t(nRgb);
}

// HAlign_None and any other value give LXW_ALIGN_NONE.
uint8_t libraryHAlign(XlsxFormat::THAlign eAlign)
{
    switch (eAlign) {
    case XlsxFormat::HAlign_Left: return LXW_ALIGN_LEFT;
    case XlsxFormat::HAlign_Center: return LXW_ALIGN_CENTER;
    case XlsxFormat::HAlign_Right: return LXW_ALIGN_RIGHT;
    default: return LXW_ALIGN_NONE;
    }
}

uint8_t libraryVAlign(XlsxFormat::TVAlign eAlign)
{
    switch (eAlign) {
    case XlsxFormat::VAlign_Top: return LXW_ALIGN_VERTICAL_TOP;
    case XlsxFormat::VAlign_Center: return LXW_ALIGN_VERTICAL_CENTER;
    case XlsxFormat::VAlign_Bottom: return LXW_ALIGN_VERTICAL_BOTTOM;
    default: return LXW_ALIGN_NONE;
    }
}

bool isInSheet(int nRow, int nCol)
{
    return nRow >= 1 && nRow <= LXW_ROW_MAX && nCol >= 1 && nCol <= LXW_COL_MAX;
}

// Callers check isInSheet first, so nRow is at least 1 and the 0-based row cannot wrap.
lxw_row_t row0(int nRow)
{
    return static_cast<lxw_row_t>(nRow - 1);
}

lxw_col_t col0(int nCol)
{
    return static_cast<lxw_col_t>(nCol - 1);
}

// Cuts at the library's limit without splitting a surrogate pair.
QByteArray cellText(const QString& sText)
{
    if (sText.size() <= XlsxDocument::MaxTextLength)
        return sText.toUtf8();
    // Example: a 40000-character text is cut to 32767 characters, or to 32766 when the 32767th is
    // a high surrogate, so the pair is dropped whole.
    int n = XlsxDocument::MaxTextLength;
    if (sText.at(n - 1).isHighSurrogate())
        --n;
    return sText.left(n).toUtf8();
}

} // namespace

XlsxDocument::XlsxDocument(const QString& sFilePath)
    : sPath(sFilePath)
{
#ifdef Q_OS_WIN
    aPath = sPath.toUtf8(); // the library opens UTF-8 names with the wide API there
#else
    aPath = QFile::encodeName(sPath);
#endif
    // On an empty path or a failed workbook_new, pWorkbook stays null: isValid is false and every
    // later call returns false.
    if (sPath.isEmpty()) {
        SYSLOG_FUNC('E', "no file name");
        return;
    }
    pWorkbook = workbook_new(aPath.constData());
    if (!pWorkbook)
        SYSLOG_FUNC('E', "the workbook for %s could not be made", qUtf8Printable(sPath));
}

XlsxDocument::~XlsxDocument()
{
    // An unsaved workbook is dropped without writing anything.
    if (pWorkbook)
        lxw_workbook_free(pWorkbook);
}

bool XlsxDocument::addSheet(const QString& sName)
{
    // Flushed first so the collected widths go to the sheet they were set on before pSheet
    // changes; clearing pSheet means a refused name leaves no current sheet.
    flushColumnWidths();
    pSheet = nullptr;
    if (!pWorkbook)
        return false;
    const QByteArray aName = sName.toUtf8();
    // Validating first puts the library's reason in the log instead of only a null sheet.
    const lxw_error eValid = workbook_validate_sheet_name(pWorkbook, aName.constData());
    if (eValid != LXW_NO_ERROR) {
        SYSLOG_FUNC('E', "sheet %s refused: %s", qUtf8Printable(sName), lxw_strerror(eValid));
        return false;
    }
    pSheet = workbook_add_worksheet(pWorkbook, aName.constData());
    if (!pSheet)
        SYSLOG_FUNC('E', "sheet %s could not be added", qUtf8Printable(sName));
    return pSheet != nullptr;
}

lxw_format* XlsxDocument::libraryFormat(const XlsxFormat& oFormat)
{
    // Equal formats share one library object through the key; a new one gets only the properties
    // that are set. A null from workbook_add_format is not cached, so the next call tries again.
    // Only reached after isWritableCell, so pWorkbook is non-null.
    const QByteArray aKey = oFormat.key();
    const auto it = hFormats.constFind(aKey);
    if (it != hFormats.constEnd())
        return it.value();

    lxw_format* pFormat = workbook_add_format(pWorkbook);
    if (!pFormat)
        return nullptr;
    if (!oFormat.fontName().isEmpty())
        format_set_font_name(pFormat, oFormat.fontName().toUtf8().constData());
    if (oFormat.fontSize() > 0.0)
        format_set_font_size(pFormat, oFormat.fontSize());
    if (oFormat.isBold())
        format_set_bold(pFormat);
    if (oFormat.hasFill()) {
        format_set_pattern(pFormat, LXW_PATTERN_SOLID);
        format_set_bg_color(pFormat, libraryColor(oFormat.fillColor()));
    }
    if (oFormat.hAlign() != XlsxFormat::HAlign_None)
        format_set_align(pFormat, libraryHAlign(oFormat.hAlign()));
    // Horizontal and vertical alignment are separate settings in the library, so this second call
    // keeps the first.
    if (oFormat.vAlign() != XlsxFormat::VAlign_None)
        format_set_align(pFormat, libraryVAlign(oFormat.vAlign()));
    const int nBorders = oFormat.borders();
    if (nBorders & XlsxFormat::Border_Left)
        format_set_left(pFormat, LXW_BORDER_THIN);
    if (nBorders & XlsxFormat::Border_Right)
        format_set_right(pFormat, LXW_BORDER_THIN);
    if (nBorders & XlsxFormat::Border_Top)
        format_set_top(pFormat, LXW_BORDER_THIN);
    if (nBorders & XlsxFormat::Border_Bottom)
        format_set_bottom(pFormat, LXW_BORDER_THIN);
    if (oFormat.textWrap())
        format_set_text_wrap(pFormat);
    if (!oFormat.numberFormat().isEmpty())
        format_set_num_format(pFormat, oFormat.numberFormat().toUtf8().constData());
    hFormats.insert(aKey, pFormat);
    return pFormat;
}

bool XlsxDocument::isWritableCell(int nRow, int nCol, const char* sWhat) const
{
    // A missing sheet fails silently because addSheet already logged it; only out-of-range
    // coordinates are logged here.
    if (!pWorkbook || !pSheet)
        return false;
    if (!isInSheet(nRow, nCol)) {
        SYSLOG('E', "XlsxDocument: %s outside the sheet (row %d, column %d)", sWhat, nRow, nCol);
        return false;
    }
    return true;
}

bool XlsxDocument::check(int nError, const char* sWhat, int nRow, int nCol) const
{
    if (nError == LXW_NO_ERROR)
        return true;
    // The log shows the 1-based coordinates the caller used.
    SYSLOG('E', "XlsxDocument: %s at row %d, column %d failed: %s", sWhat, nRow, nCol,
           lxw_strerror(static_cast<lxw_error>(nError)));
    return false;
}

bool XlsxDocument::writeText(int nRow, int nCol, const QString& sText, const XlsxFormat& oFormat)
{
    if (!isWritableCell(nRow, nCol, "text"))
        return false;
    const QByteArray aText = cellText(sText);
    return check(worksheet_write_string(pSheet, row0(nRow), col0(nCol), aText.constData(), libraryFormat(oFormat)),
                 "text", nRow, nCol);
}

bool XlsxDocument::writeNumber(int nRow, int nCol, double fValue, const XlsxFormat& oFormat)
{
    if (!isWritableCell(nRow, nCol, "number"))
        return false;
    return check(worksheet_write_number(pSheet, row0(nRow), col0(nCol), fValue, libraryFormat(oFormat)), "number",
                 nRow, nCol);
}

bool XlsxDocument::writeBlank(int nRow, int nCol, const XlsxFormat& oFormat)
{
    if (!isWritableCell(nRow, nCol, "blank"))
        return false;
    return check(worksheet_write_blank(pSheet, row0(nRow), col0(nCol), libraryFormat(oFormat)), "blank", nRow, nCol);
}

bool XlsxDocument::writeText(const QString& sCell, const QString& sText, const XlsxFormat& oFormat)
{
    int nRow = 0, nCol = 0;
    // A malformed cell name gives false without a log entry.
    return parseCell(sCell, nRow, nCol) && writeText(nRow, nCol, sText, oFormat);
}

bool XlsxDocument::writeNumber(const QString& sCell, double fValue, const XlsxFormat& oFormat)
{
    int nRow = 0, nCol = 0;
    return parseCell(sCell, nRow, nCol) && writeNumber(nRow, nCol, fValue, oFormat);
}

bool XlsxDocument::mergeCells(int nFirstRow, int nFirstCol, int nLastRow, int nLastCol, const XlsxFormat& oFormat)
{
    // Both corners are range-checked before their order, e.g. (3,2)-(1,5) passes these checks and
    // then fails as reversed.
    if (!isWritableCell(nFirstRow, nFirstCol, "merge") || !isWritableCell(nLastRow, nLastCol, "merge"))
        return false;
    if (nLastRow < nFirstRow || nLastCol < nFirstCol) {
        SYSLOG('E', "XlsxDocument: merge of a reversed range (%d,%d)-(%d,%d)", nFirstRow, nFirstCol, nLastRow,
               nLastCol);
        return false;
    }
    if (nFirstRow == nLastRow && nFirstCol == nLastCol)
        return writeBlank(nFirstRow, nFirstCol, oFormat);
    // The merged range gets an empty text in the given format.
    return check(worksheet_merge_range(pSheet, row0(nFirstRow), col0(nFirstCol), row0(nLastRow), col0(nLastCol), "",
                                       libraryFormat(oFormat)),
                 "merge", nFirstRow, nFirstCol);
}

bool XlsxDocument::mergeCells(const QString& sRange, const XlsxFormat& oFormat)
{
    int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    return parseRange(sRange, r1, c1, r2, c2) && mergeCells(r1, c1, r2, c2, oFormat);
}

bool XlsxDocument::setColumnWidth(int nFirstCol, int nLastCol, double fWidth)
{
    // Row 1 only lets the column bounds be checked with isWritableCell. Widths are stored per
    // column, so setColumnWidth(1,5,10) then (3,3,20) leaves 1–2 at 10, 3 at 20 and 4–5 at 10.
    if (!isWritableCell(1, nFirstCol, "column width") || !isWritableCell(1, nLastCol, "column width")
        || nLastCol < nFirstCol || fWidth < 0.0)
        return false;
    for (int c = nFirstCol; c <= nLastCol; ++c)
        mColumnWidths.insert(c, fWidth);
    return true;
}

void XlsxDocument::flushColumnWidths()
{
    if (pWorkbook && pSheet) {
        auto it = mColumnWidths.constBegin();
        while (it != mColumnWidths.constEnd()) {
            const int nFirst = it.key();
            const double fWidth = it.value();
            int nLast = nFirst;
            // Joins consecutive columns of equal width; the example map is written as the ranges
            // 1–2, 3 and 4–5.
            for (++it; it != mColumnWidths.constEnd() && it.key() == nLast + 1 && it.value() == fWidth; ++it)
                nLast = it.key();
            check(worksheet_set_column(pSheet, col0(nFirst), col0(nLast), fWidth, nullptr), "column width", 1, nFirst);
        }
    }
    // Cleared even without a current sheet, so widths set while no sheet is current are dropped.
    mColumnWidths.clear();
}

bool XlsxDocument::setRowHeight(int nRow, double fHeight)
{
    if (!isWritableCell(nRow, 1, "row height"))
        return false;
    // Row heights go straight to the library, unlike column widths.
    return check(worksheet_set_row(pSheet, row0(nRow), fHeight, nullptr), "row height", nRow, 1);
}

bool XlsxDocument::save()
{
    if (!pWorkbook)
        return false;
    // Flushed before closing so the last sheet's widths reach the file.
    flushColumnWidths();
    // workbook_close releases the workbook whatever the outcome.
    const lxw_error eError = workbook_close(pWorkbook);
    // The workbook is already released, so the destructor must not free it again, and the cached
    // format pointers belonged to it.
    pWorkbook = nullptr;
    pSheet = nullptr;
    hFormats.clear();
    if (eError != LXW_NO_ERROR) {
        SYSLOG_FUNC('F', "%s not written: %s", qUtf8Printable(sPath), lxw_strerror(eError));
        return false;
    }
    return true;
}

bool XlsxDocument::parseCell(const QString& sCell, int& nRow, int& nCol)
{
    // One to three capital letters, then a row number without a leading zero. The letters count in
    // base 26 with A=1: "AB" gives 1*26+2=28, "ZZZ" gives 18278, which isInSheet then rejects. On
    // failure nRow and nCol are left untouched.
    static const QRegularExpression re(QStringLiteral("^([A-Z]{1,3})([1-9][0-9]{0,6})$"));
    const QRegularExpressionMatch m = re.match(sCell);
    if (!m.hasMatch())
        return false;
    int nColumn = 0;
    for (const QChar c : m.captured(1))
        nColumn = nColumn * 26 + (c.unicode() - 'A' + 1);
    const int nRowNumber = m.captured(2).toInt();
    if (!isInSheet(nRowNumber, nColumn))
        return false;
    nRow = nRowNumber;
    nCol = nColumn;
    return true;
}

bool XlsxDocument::parseRange(const QString& sRange, int& nFirstRow, int& nFirstCol, int& nLastRow, int& nLastCol)
{
    // "B2" names both corners; more than one colon gives three or more parts, and "A1:" has an
    // empty second part, so both give false.
    const QStringList l = sRange.split(':');
    if (l.size() == 1)
        return parseCell(l.at(0), nFirstRow, nFirstCol) && parseCell(l.at(0), nLastRow, nLastCol);
    return l.size() == 2 && parseCell(l.at(0), nFirstRow, nFirstCol) && parseCell(l.at(1), nLastRow, nLastCol);
}
