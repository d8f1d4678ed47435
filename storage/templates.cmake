target_sources(storage_lib PRIVATE
    trainingtypes.h
    templateparams.h templateparams.cpp
    groupplayercombidlist.h groupplayercombidlist.cpp
)
