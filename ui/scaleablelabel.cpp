#include "scaleablelabel.h"

#include <QFontMetrics>
#include <QResizeEvent>

ScaleableLabel::ScaleableLabel(int nMarginArgument, QWidget* parent)
    : QLabel(parent)
    , nMargin(2 * nMarginArgument)
{
    setAlignment(Qt::AlignCenter);
    setTextFormat(Qt::PlainText);
}

void ScaleableLabel::setText(const QString& sText)
{
    QLabel::setText(sText);
    // With a template the font does not depend on the shown text.
    if (!bUseTemplate)
        fitFont();
}

void ScaleableLabel::setTemplateText(const QString& sText)
{
    sTemplateText = sText;
    bUseTemplate = true;
    fitFont();
}

void ScaleableLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    fitFont();
}

void ScaleableLabel::fitFont()
{
    const QString sFit = bUseTemplate ? sTemplateText : text();
    if (sFit.isEmpty())
        return;
    QFont oFont = font();
    const QRect oContents = contentsRect();
    const int nWidth = oContents.width() - nMargin;
    const int nHeight = oContents.height();
    int nSize = 1;
    for (; nSize < MaxPixelSize; nSize += SizeStep) {
        oFont.setPixelSize(nSize);
        const QRect oBounds = QFontMetrics(oFont).boundingRect(sFit);
        if (oBounds.height() > nHeight || oBounds.width() > nWidth)
            break;
    }
    oFont.setPixelSize(nSize);
    setFont(oFont);
}
