/*
 * Holds a cell's look as plain values and turns it into a text key that XlsxDocument uses to share
 * library formats.
 */
#include "xlsxformat.h"

XlsxFormat::XlsxFormat(const QString& sFontName, double fFontSize, bool bBold)
    : sFontName(sFontName)
    , fFontSize(fFontSize)
    , bBold(bBold)
{
}

QByteArray XlsxFormat::key() const
{
    // Texts last and length-prefixed, so no font or number format can imitate another key.
    QByteArray k;
    // Seventeen significant digits keep distinct font sizes apart in the key.
    k += QByteArray::number(fFontSize, 'g', 17) + '|' + (bBold ? '1' : '0') + '|';
    // The fill colour counts only when a fill is set.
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
    // Equality by key.
    return key() == other.key();
}
