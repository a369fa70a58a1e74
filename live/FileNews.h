#pragma once

#include "data/ResultRecord.h"

#include <QMetaType>
#include <QString>
#include <vector>

// What a look at a followed result file found that the window shows differently.
struct FileNews {
    enum class State { Readable, Missing, Unreachable };

    State state = State::Readable;
    QString reason;                  // Unreachable: the system's text for the failure
    bool reread = false;             // records are the whole file and replace what was shown
    std::vector<TResultRec> records; // in file order: those appended since the last look, or all when reread
};

Q_DECLARE_METATYPE(FileNews)
