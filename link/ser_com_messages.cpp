/*
 * Classifies the response codes of the receiver link. The frame parser calls isKnown on the code
 * byte after the length byte and drops the frame when it returns false. infoText gives the
 * traffic-log line for a subset of those codes.
 */
#include "ser_com_messages.h"

namespace ser_com_messages {
namespace Response {

bool isKnown(quint8 code)
{
    switch (code) {
    case Accepted01: case Accepted03: case MasterTime: case StationData: case ExtDisplayAnswered:
    case StationNotResponding: case ExtDisplayNoAnswer: case OK:
    case FailWrongLength: case FailWrongCommand: case FailWrongFormat: case FailWrongData:
    case FailStillCommunicating: case Fail:
        return true;
    default:
        return false;
    }
}

// Accepted01, Accepted03, MasterTime, ExtDisplayAnswered and ExtDisplayNoAnswer are known but fall
// to the default here, so their frames get no info line in the log; None is not known at all, so a
// frame carrying 0xFF is dropped.
const char* infoText(quint8 code)
{
    switch (code) {
    case StationData: return "Received response: Station Data";
    case StationNotResponding: return "Received response: Station Not Responding";
    case OK: return "Received response: OK";
    case FailWrongLength: return "Received response: FAIL_WrongLength";
    case FailWrongCommand: return "Received response: FAIL_WrongCommand";
    case FailWrongFormat: return "Received response: FAIL_WrongFormat";
    case FailWrongData: return "Received response: FAIL_WrongData";
    case FailStillCommunicating: return "Received response: FAIL_StillCommunicating";
    case Fail: return "Received response: FAIL";
    default: return nullptr;
    }
}

} // namespace Response
} // namespace ser_com_messages
