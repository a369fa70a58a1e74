/*
 * Copies a decoded record's names into strings of their own, so the result stays valid after
 * ResultFile's next read overwrites the buffer.
 */
#include "data/ResultRecord.h"

using Bytes = std::span<const std::byte, result_layout::kRecordSize>;

TResultRec DecodeResultRec(Bytes bytes) {
    const ResultFields fields = DecodeResultFields(bytes);
    return {fields.TestTime,
            std::string(fields.Surname),
            std::string(fields.FirstName),
            std::string(fields.Patronymic),
            fields.Questions,
            fields.Correct,
            fields.Mark};
}
