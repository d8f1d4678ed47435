#include "xlsxformat.h"

XlsxFormat::XlsxFormat(const QString& sFontName, double fFontSize, bool bBold)
    : sFontName(sFontName)
    , fFontSize(fFontSize)
    , bBold(bBold)
{
}

XlsxFormat& XlsxFormat::setFontName(const QString& sName)
{
    sFontName = sName;
    return *this;
}

XlsxFormat& XlsxFormat::setFontSize(double fSize)
{
    fFontSize = fSize;
    return *this;
}

XlsxFormat& XlsxFormat::setBold(bool bNewBold)
{
    bBold = bNewBold;
    return *this;
}

XlsxFormat& XlsxFormat::setFillColor(uint32_t nRgb)
{
    bHasFill = true;
    nFillRgb = nRgb & 0xFFFFFFu;
    return *this;
}

XlsxFormat& XlsxFormat::clearFill()
{
    bHasFill = false;
    nFillRgb = 0;
    return *this;
}

XlsxFormat& XlsxFormat::setHAlign(THAlign eAlign)
{
    eHAlign = eAlign;
    return *this;
}

XlsxFormat& XlsxFormat::setVAlign(TVAlign eAlign)
{
    eVAlign = eAlign;
    return *this;
}

XlsxFormat& XlsxFormat::addBorders(int nSides)
{
    nBorders |= (nSides & Border_All);
    return *this;
}

XlsxFormat& XlsxFormat::setTextWrap(bool bWrap)
{
    bTextWrap = bWrap;
    return *this;
}

XlsxFormat& XlsxFormat::setNumberFormat(const QString& sFormat)
{
    sNumberFormat = sFormat;
    return *this;
}

QByteArray XlsxFormat::key() const
{
    // Texts last and length-prefixed, so no font or number format can imitate another key.
    QByteArray k;
    k += QByteArray::number(fFontSize, 'g', 17) + '|' + (bBold ? '1' : '0') + '|';
    k += (bHasFill ? QByteArray::number(nFillRgb, 16) : QByteArray("-")) + '|';
    k += QByteArray::number(eHAlign) + '|' + QByteArray::number(eVAlign) + '|' + QByteArray::number(nBorders) + '|';
    k += (bTextWrap ? '1' : '0');
    const QByteArray font = sFontName.toUtf8();
    const QByteArray number = sNumberFormat.toUtf8();
    k += '|' + QByteArray::number(font.size()) + ':' + font;
    k += '|' + QByteArray::number(number.size()) + ':' + number;
    return k;
}

bool XlsxFormat::operator==(const XlsxFormat& other) const
{
    return key() == other.key();
}
