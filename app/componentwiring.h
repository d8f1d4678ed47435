#pragma once

class QObject;

// Makes the composition root's connections: each by signature text with the
// automatic connection type. A connection Qt refuses (unknown signal or slot,
// mismatched arguments, a missing object) is written to the system log as an
// "F" line and counted, so a renamed slot cannot silently cut a route.
class ComponentWiring
{
public:
    // signal and method as made by SIGNAL() and SLOT().
    bool connect(const QObject* sender, const char* signal, const QObject* receiver, const char* method);

    int rowCount() const { return nRows; }
    int failedCount() const { return nFailed; }

private:
    int nRows = 0;
    int nFailed = 0;
};
