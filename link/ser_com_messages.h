#pragma once

#include <QMetaType>
#include <QtGlobal>

#include <cstring>

// The record exchanged with the USB receiver, and the code table of the link
// protocol. A frame on the wire is '#', n + 2, code, n data bytes, '*' with no
// checksum and no escaping: data bytes equal to '#' or '*' are found by the length.
namespace ser_com_messages {

constexpr int MaxDataLength = 25;          // bytes a message can carry when sent
constexpr int MaxReceivedDataLength = 23;  // bytes a received frame may carry
constexpr quint8 StartByte = 0x23;         // '#'
constexpr quint8 EndByte = 0x2A;           // '*'

// Requests, PC to receiver.
namespace Command {
constexpr quint8 RadioSettings = 0x01;
constexpr quint8 Positioning = 0x02;
constexpr quint8 StationSettings = 0x03;
constexpr quint8 ExternalDisplay = 0x04;
constexpr quint8 StationBeep = 0x05;
constexpr quint8 MasterTimeRequest = 0x86;
}

// Responses, receiver to PC; the parser accepts only these.
namespace Response {
constexpr quint8 Accepted01 = 0x01;
constexpr quint8 Accepted03 = 0x03;
constexpr quint8 MasterTime = 0x06;
constexpr quint8 StationData = 0x08;
constexpr quint8 ExtDisplayAnswered = 0x09;
constexpr quint8 StationNotResponding = 0x0C;
constexpr quint8 ExtDisplayNoAnswer = 0x0D;
constexpr quint8 OK = 0xAA;
constexpr quint8 FailWrongLength = 0xE0;
constexpr quint8 FailWrongCommand = 0xE1;
constexpr quint8 FailWrongFormat = 0xE2;
constexpr quint8 FailWrongData = 0xE3;
constexpr quint8 FailStillCommunicating = 0xE4;
constexpr quint8 Fail = 0xEE;
constexpr quint8 None = 0xFF;  // marks "no answer since the last request"; never on the wire

bool isKnown(quint8 code);
// The information line the serial-traffic log gets for this code, or nullptr.
const char* infoText(quint8 code);
}

struct TMessage
{
    quint8 nReceiveCounter = 0;  // frames received so far (mod 256); 0 in messages to send
    quint8 nDataLength = 0;      // valid bytes in aData
    quint8 nCode = 0;
    quint8 aData[MaxDataLength] = {};

    void clear() { *this = TMessage(); }
    // Big-endian unsigned 32 bit starting at data byte nOffset (0 when out of range).
    quint32 dataBE32(int nOffset = 0) const
    {
        if (nOffset < 0 || nOffset + 4 > MaxDataLength)
            return 0;
        return (quint32(aData[nOffset]) << 24) | (quint32(aData[nOffset + 1]) << 16)
            | (quint32(aData[nOffset + 2]) << 8) | quint32(aData[nOffset + 3]);
    }
    bool operator==(const TMessage& o) const
    {
        return nReceiveCounter == o.nReceiveCounter && nDataLength == o.nDataLength && nCode == o.nCode
            && std::memcmp(aData, o.aData, sizeof(aData)) == 0;
    }
};

typedef TMessage* PMessage;

} // namespace ser_com_messages

Q_DECLARE_METATYPE(ser_com_messages::TMessage)
Q_DECLARE_METATYPE(ser_com_messages::PMessage)
