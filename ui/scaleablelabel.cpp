/*
 * Sizes the label's font to its contents rect. Every text, template or elide change, and every
 * resize, runs fitFont, which grows the pixel size in steps of SizeStep until the text no longer
 * fits the width less nMargin or the height. keepClearOfCaption runs on resize and move and pushes
 * the top margin below a parent group box's caption. paintEvent draws the elided text that
 * shownText returns.
 */
#include "scaleablelabel.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QPainter>
#include <QResizeEvent>
#include <QStyle>
#include <QStyleOptionGroupBox>

#include <algorithm>

ScaleableLabel::ScaleableLabel(int nMarginArgument, QWidget* parent)
    : QLabel(parent)
    , nMargin(2 * nMarginArgument)
{
    setAlignment(Qt::AlignCenter);
    setTextFormat(Qt::PlainText);
}

void ScaleableLabel::setText(const QString& sText)
{
    // QLabel::setText is not virtual, so only calls made through a ScaleableLabel refit the font.
    QLabel::setText(sText);
    // With a template the font does not depend on the shown text.
    if (!bUseTemplate)
        fitFont();
}

void ScaleableLabel::setTemplateText(const QString& sText)
{
    sTemplateText = sText;
    bUseTemplate = true;
    // Nothing here clears bUseTemplate, so from now on only the template decides the font.
    fitFont();
}

void ScaleableLabel::setElideBeyond(const QString& sText)
{
    sElideBeyond = sText;
    fitFont();
}

void ScaleableLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    // The margin comes first, so fitFont measures the new contents rect. keepClearOfCaption refits
    // only when the margin changes.
    keepClearOfCaption();
    fitFont();
}

void ScaleableLabel::moveEvent(QMoveEvent* event)
{
    QLabel::moveEvent(event);
    keepClearOfCaption();
}

void ScaleableLabel::keepClearOfCaption()
{
    // The stopwatch's boxes lay their labels over the caption's line, where a
    // text's accents would be drawn over the caption.
    auto* pBox = qobject_cast<QGroupBox*>(parentWidget());
    int nTop = 0;
    if (pBox && !pBox->title().isEmpty()) {
        QStyleOptionGroupBox oOption;
        oOption.initFrom(pBox);
        oOption.text = pBox->title();
        oOption.textAlignment = pBox->alignment();
        oOption.lineWidth = 1;
        oOption.midLineWidth = 0;
        oOption.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        if (pBox->isFlat())
            oOption.features |= QStyleOptionFrame::Flat;
        const QRect oCaption =
            pBox->style()->subControlRect(QStyle::CC_GroupBox, &oOption, QStyle::SC_GroupBoxLabel, pBox);
        // The top margin is the part of the caption below the label's top: a caption bottom of 17
        // with y() of 10 gives 8.
        if (oCaption.isValid())
            nTop = std::max(0, oCaption.bottom() + 1 - y());
    }
    // An unchanged margin costs no refit on each move.
    if (contentsMargins().top() == nTop)
        return;
    QMargins oMargins = contentsMargins();
    oMargins.setTop(nTop);
    setContentsMargins(oMargins);
    fitFont();
}

int ScaleableLabel::availableWidth() const
{
    return contentsRect().width() - nMargin;
}

void ScaleableLabel::fitFont()
{
    QString sFit = bUseTemplate ? sTemplateText : text();
    if (sFit.isEmpty())
        return;
    QFont oFont = font();
    if (!sElideBeyond.isEmpty()) {
        const QFontMetrics oMetrics(oFont);
        // This is measured at the current font. A wider text is fitted as sElideBeyond and elided
        // when painted.
        if (oMetrics.horizontalAdvance(sFit) > oMetrics.horizontalAdvance(sElideBeyond))
            sFit = sElideBeyond;
    }
    const QRect oContents = contentsRect();
    const int nWidth = availableWidth();
    const int nHeight = oContents.height();
    // The largest step that fits; the first when none does.
    int nSize = 1;
    // The sizes tried are 6, 11, 16 … 1001. If 16 fits and 21 is too tall, 16 stays.
    for (int nNext = 1 + SizeStep; nNext <= MaxPixelSize; nNext += SizeStep) {
        oFont.setPixelSize(nNext);
        const QFontMetrics oMetrics(oFont);
        const QRect oBounds = oMetrics.boundingRect(sFit);
        if (std::max(oBounds.height(), oMetrics.height()) > nHeight || oBounds.width() > nWidth)
            break;
        nSize = nNext;
    }
    oFont.setPixelSize(nSize);
    setFont(oFont);
}

QString ScaleableLabel::shownText() const
{
    if (sElideBeyond.isEmpty())
        return text();
    return fontMetrics().elidedText(text(), Qt::ElideRight, std::max(0, availableWidth()));
}

void ScaleableLabel::paintEvent(QPaintEvent* event)
{
    const QString sShown = shownText();
    // When nothing is elided, QLabel paints as usual. Otherwise the frame and the elided text are
    // drawn here, aligned for the layout direction.
    if (sShown == text()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter oPainter(this);
    drawFrame(&oPainter);
    style()->drawItemText(&oPainter, contentsRect(), QStyle::visualAlignment(layoutDirection(), alignment()),
                          palette(), isEnabled(), sShown, foregroundRole());
}
