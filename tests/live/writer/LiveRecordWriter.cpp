// Appends records to a result file as testing software does while pupils finish: one at a time at random
// moments, some in two writes with a pause between, as a record caught half-written.
// usage: live_record_writer FILE FIRST COUNT SEED [MOST_PAUSE_MS]
#include "tests/live/writer/WrittenRecords.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <thread>
#include <unistd.h>

namespace {

bool WriteAll(int fd, const std::byte* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written <= 0) {
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s FILE FIRST COUNT SEED [MOST_PAUSE_MS]\n", argv[0]);
        return 2;
    }
    const int first = std::atoi(argv[2]);
    const int count = std::atoi(argv[3]);
    std::mt19937 random(static_cast<unsigned>(std::atoi(argv[4])));
    const int mostPause = argc > 5 ? std::atoi(argv[5]) : 80;
    std::uniform_int_distribution<int> pause(0, mostPause);
    std::uniform_int_distribution<int> split(1, static_cast<int>(result_layout::kRecordSize) - 1);
    const int fd = ::open(argv[1], O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        std::perror(argv[1]);
        return 1;
    }
    for (int i = first; i < first + count; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
        const auto bytes = testkit::EncodeResultRec(WrittenRecord(i));
        std::size_t head = bytes.size();
        if (random() % 3 == 0) {
            head = static_cast<std::size_t>(split(random));
        }
        if (!WriteAll(fd, bytes.data(), head)) {
            return 1;
        }
        if (head < bytes.size()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(pause(random) + 20));
            if (!WriteAll(fd, bytes.data() + head, bytes.size() - head)) {
                return 1;
            }
        }
    }
    return ::close(fd) == 0 ? 0 : 1;
}
