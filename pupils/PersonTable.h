#pragma once

#include "pupils/PupilName.h"

#include <cstddef>
#include <string_view>
#include <unordered_map>
#include <vector>

// Gives each person (three names, byte for byte) a number, in order of first appearance, without building a
// key for each lookup: a hash of the names leads to the people that share it, whose names are then compared.
class PersonTable {
public:
    PersonTable() = default;
    explicit PersonTable(std::vector<PupilName> people);

    int Find(std::string_view surname, std::string_view firstName, std::string_view patronymic);
    int Find(const PupilName& name) { return Find(name.surname, name.firstName, name.patronymic); }
    const std::vector<PupilName>& People() const { return people_; }
    std::vector<PupilName> TakePeople() { return std::move(people_); }

private:
    static std::size_t Hash(std::string_view surname, std::string_view firstName, std::string_view patronymic);
    void Add(int person, std::size_t hash);

    std::vector<PupilName> people_;
    std::unordered_map<std::size_t, int> latestWithHash_;
    std::vector<int> earlierWithHash_; // per person, the one before it with its hash, or -1
};
