#pragma once

#include <QMetaType>

namespace AppState {

// The state of the current training as the user sees it; only one of Clear,
// Open and Save is set at a time, Edit may accompany Open or Save.
struct TAppStateFlags
{
    bool bClear = true;
    bool bOpen = false;
    bool bSave = false;
    bool bEdit = false;

    bool operator==(const TAppStateFlags& other) const
    {
        return bClear == other.bClear && bOpen == other.bOpen && bSave == other.bSave && bEdit == other.bEdit;
    }
    bool operator!=(const TAppStateFlags& other) const { return !(*this == other); }
};

} // namespace AppState

Q_DECLARE_METATYPE(AppState::TAppStateFlags)
