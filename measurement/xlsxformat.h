#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// How one spreadsheet cell looks: font, solid fill, alignment, thin borders,
// wrapping and number format. A plain value type: derived formats are copies
// with one more setter applied, so changing one never touches another (the
// spreadsheet library's own format objects are shared and mutable; XlsxDocument
// keeps one of those per distinct XlsxFormat).
class XlsxFormat
{
public:
    enum THAlign { HAlign_None = 0, HAlign_Left, HAlign_Center, HAlign_Right };
    enum TVAlign { VAlign_None = 0, VAlign_Top, VAlign_Center, VAlign_Bottom };
    enum TBorder { Border_Left = 1, Border_Right = 2, Border_Top = 4, Border_Bottom = 8, Border_All = 15 };

    XlsxFormat() = default;
    XlsxFormat(const QString& sFontName, double fFontSize, bool bBold = false);

    // Each setter returns the format, so a derived format reads as one line.
    XlsxFormat& setBold(bool bNewBold) { bBold = bNewBold; return *this; }
    // Solid pattern fill in 0xRRGGBB.
    XlsxFormat& setFillColor(uint32_t nRgb) { bHasFill = true; nFillRgb = nRgb & 0xFFFFFFu; return *this; }
    XlsxFormat& setHAlign(THAlign eAlign) { eHAlign = eAlign; return *this; }
    XlsxFormat& setVAlign(TVAlign eAlign) { eVAlign = eAlign; return *this; }
    // Adds thin borders on the sides of the mask (TBorder values or-ed).
    XlsxFormat& addBorders(int nSides) { nBorders |= (nSides & Border_All); return *this; }
    XlsxFormat& setTextWrap(bool bWrap) { bTextWrap = bWrap; return *this; }
    XlsxFormat& setNumberFormat(const QString& sFormat) { sNumberFormat = sFormat; return *this; }

    const QString& fontName() const { return sFontName; }
    double fontSize() const { return fFontSize; }
    bool isBold() const { return bBold; }
    bool hasFill() const { return bHasFill; }
    uint32_t fillColor() const { return nFillRgb; }
    THAlign hAlign() const { return eHAlign; }
    TVAlign vAlign() const { return eVAlign; }
    int borders() const { return nBorders; }
    bool textWrap() const { return bTextWrap; }
    const QString& numberFormat() const { return sNumberFormat; }

    // Equal formats give equal keys; the document caches library formats by it.
    QByteArray key() const;
    bool operator==(const XlsxFormat& other) const;
    bool operator!=(const XlsxFormat& other) const { return !(*this == other); }

private:
    QString sFontName;
    double fFontSize = 0.0; // 0: the library's default size
    bool bBold = false;
    bool bHasFill = false;
    uint32_t nFillRgb = 0;
    THAlign eHAlign = HAlign_None;
    TVAlign eVAlign = VAlign_None;
    int nBorders = 0;
    bool bTextWrap = false;
    QString sNumberFormat;
};
