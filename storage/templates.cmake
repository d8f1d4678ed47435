target_sources(storage_lib PRIVATE
    trainingtypes.h
    templateparams.h templateparams.cpp
    templatefiles.h templatefiles.cpp
    groupplayercombidlist.h groupplayercombidlist.cpp
)
