// The tool's data store: files by name ("KTB", "STB", "20090703\\000123", ...) in a FAT-like
// case-insensitive order, with the open file and the find state of the file commands.
#pragma once

#include "link/Usbhidinterface.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class SimFaults;

// Case-insensitive ordering of data-store names, as the tool's FAT file system compares them.
struct SimNameLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};
// The data store: name -> content.
using SimFileStore = std::map<std::string, std::vector<std::uint8_t>, SimNameLess>;

// ASCII case-insensitive equality, as the tool compares names.
bool simEqualNoCase(std::string_view a, std::string_view b);

// The store capacity and the longest file are the caller's (see SimulatedTool).
class SimDataStore {
public:
    SimDataStore() { openContent_.reserve(4096); }

    SimFileStore& files() { return files_; }
    const SimFileStore& files() const { return files_; }
    // Content of a file (a leading backslash is ignored), or nullptr.
    const std::vector<std::uint8_t>* file(std::string_view path) const;
    // Bytes of all files together.
    std::size_t bytes() const;
    // Drops the oldest day folders until the store holds at most capacity; root files stay.
    void trim(std::size_t capacity);
    // Forgets the open file and the find position (the tool left the bus).
    void closeHandles();
    // Everything gone, nothing open.
    void format();

    // --- the file commands; reply has its code set and is zero otherwise ---------------------
    // FileOpen / FileOpenSized: status 1 when the file does not exist.
    void open(const Payload& request, Payload& reply, bool sized);
    // FileRead: the next chunk of the open file; status 1 when nothing is open.
    void read(Payload& reply, SimFaults& faults);
    // FileWrite: false (a failure reply) for a bad count or name, or a file or store grown too big.
    bool write(const Payload& request, std::size_t maxFileSize, std::size_t capacity);
    // FindFile: the first or next name matching the pattern; found flag 0 at the end.
    void find(const Payload& request, Payload& reply, SimFaults& faults);

private:
    SimFileStore files_;
    bool fileOpen_ = false;
    std::vector<std::uint8_t> openContent_;
    std::size_t readPos_ = 0;
    std::vector<std::string> findResults_;
    std::size_t findIndex_ = 0;
};
