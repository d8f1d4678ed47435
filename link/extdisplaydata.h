#pragma once

#include <QMetaType>
#include <QtGlobal>

namespace RFCom {

// The nine bytes of an external display frame, in wire order.
struct TExtDisplayData
{
    enum Command : quint8 { ShowDigits = 1, Reset = 2, Start = 4 };

    quint8 nCommand = 0;
    quint8 aDigits[6] = {};
    quint8 nMask = 0;       // 0x3F shows all six digits
    quint8 nBacklight = 0;  // bit 7 backlight on, bits 0..6 brightness

    bool operator==(const TExtDisplayData& o) const
    {
        for (int i = 0; i < 6; ++i)
            if (aDigits[i] != o.aDigits[i])
                return false;
        return nCommand == o.nCommand && nMask == o.nMask && nBacklight == o.nBacklight;
    }
};

} // namespace RFCom

Q_DECLARE_METATYPE(RFCom::TExtDisplayData)
