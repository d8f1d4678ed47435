#pragma once

#include <QMetaType>

namespace RFCom {

// Radio norm of the receiver and the stations. -1 in a (norm, channel) change
// stands for "keep the current norm".
enum TRFCountryNorm : qint32 {
    NormUnchanged = -1,
    Europe = 0,
    America = 1,
    China = 2,
    India = 3,
    Universal = 4
};

constexpr int NormFirst = Europe;
constexpr int NormLast = Universal;
constexpr int ChannelFirst = 0;
constexpr int ChannelLast = 3;

inline bool isValidNorm(int nNorm) { return nNorm >= NormFirst && nNorm <= NormLast; }
inline bool isValidChannel(int nChannel) { return nChannel >= ChannelFirst && nChannel <= ChannelLast; }

} // namespace RFCom

Q_DECLARE_METATYPE(RFCom::TRFCountryNorm)
