// The simulated tool's data store and its file commands.
#include "sim/SimDataStore.h"

#include "link/WireLayout.h"
#include "platform/Bytes.h"
#include "sim/SimFaults.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint8_t BadChunkCountValue = 40;
constexpr std::size_t WriteNameEnd = 20;  // name bytes 3..19, data from 20
constexpr std::uint8_t OpenNotFound = 1;
constexpr std::uint8_t ReadNothingOpen = 1;

// Text from `from` up to the first zero byte, or to the end of the payload.
std::string_view textAt(const Payload& p, std::size_t from)
{
    const auto* begin = reinterpret_cast<const char*>(p.data()) + from;
    // `from` must not exceed the payload size, or max wraps round.
    const std::size_t max = p.size() - from;
    const void* zero = std::memchr(begin, 0, max);
    return {begin, zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - begin) : max};
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// '*' (any run) and '?' (one character), case-insensitive; "*.*" is every name, as on DOS.
bool globMatch(std::string_view pattern, std::string_view name)
{
    // This is matched separately because the general rule below would need a '.' in the name, and
    // day-folder names such as "20090703" have none.
    if (pattern == "*.*")
        return true;
    // starP remembers the last '*' seen and starN the name position it took over. On a mismatch,
    // that star takes one more character and matching resumes just after it. For "*.TXT" against
    // "a.b.txt", the star first takes "a", fails at 'b', and finally takes "a.b" so that ".txt"
    // matches.
    std::size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || lower(pattern[p]) == lower(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Trailing stars match nothing, so "abc*" matches "abc".
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

std::string_view stripRoot(std::string_view path)
{
    // Every leading backslash goes, so "\\KTB" and "KTB" name the same entry.
    while (!path.empty() && path.front() == '\\')
        path.remove_prefix(1);
    return path;
}

}  // namespace

bool simEqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

bool SimNameLess::operator()(std::string_view a, std::string_view b) const
{
    // Bytes are compared after lowering and as unsigned. A name that is a prefix of another sorts
    // first, so "KTB" comes before "ktb1". "KTB" and "ktb" compare equal, so the map keeps only
    // one of them.
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const char x = lower(a[i]), y = lower(b[i]);
        if (x != y)
            return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    }
    return a.size() < b.size();
}

const std::vector<std::uint8_t>* SimDataStore::file(std::string_view path) const
{
    const auto it = files_.find(stripRoot(path));
    return it == files_.end() ? nullptr : &it->second;
}

std::size_t SimDataStore::bytes() const
{
    std::size_t total = 0;
    for (const auto& [name, content] : files_)
        total += content.size();
    return total;
}

void SimDataStore::trim(std::size_t capacity)
{
    // Oldest day folder first (day folders sort by date); root files such as the diaries stay.
    while (bytes() > capacity) {
        // In the store's order, the first name with a backslash belongs to the lowest-sorting
        // folder, which for date-named folders is the oldest one.
        const auto first = std::find_if(files_.begin(), files_.end(),
                                        [](const auto& f) { return f.first.find('\\') != std::string::npos; });
        // Only root files are left, so the store stays over capacity rather than losing them.
        if (first == files_.end())
            return;
        // The folder keeps its trailing backslash, so that "2009070\\" does not match the files of
        // "20090703\\".
        const std::string folder = first->first.substr(0, first->first.find('\\') + 1);
        for (auto it = first; it != files_.end();) {
            if (it->first.size() >= folder.size() && simEqualNoCase(std::string_view(it->first).substr(0, folder.size()), folder))
                it = files_.erase(it);
            else
                ++it;
        }
    }
}

void SimDataStore::closeHandles()
{
    fileOpen_ = false;
    findResults_.clear();
    findIndex_ = 0;
}

void SimDataStore::format()
{
    files_.clear();
    closeHandles();
}

void SimDataStore::open(const Payload& request, Payload& reply, bool sized)
{
    // A failed open leaves nothing open, even if another file was open before.
    fileOpen_ = false;
    const auto it = files_.find(stripRoot(textAt(request, FileArg::OpenPath)));
    if (it == files_.end()) {
        reply[FileArg::OpenStatus] = OpenNotFound;
        return;
    }
    // The content is copied, so writes after the open do not change what the reads return.
    openContent_.assign(it->second.begin(), it->second.end());
    readPos_ = 0;
    fileOpen_ = true;
    if (sized)
        bytes::putBe16(reply, FileArg::OpenSize, static_cast<std::uint16_t>(std::min<std::size_t>(openContent_.size(), 0xFFFF)));
}

void SimDataStore::read(Payload& reply, SimFaults& faults)
{
    if (!fileOpen_) {
        reply[FileArg::ReadStatus] = ReadNothingOpen;
        return;
    }
    // At the end of the file n is 0, so the reply carries a count of 0.
    const std::size_t n = std::min(FileChunkSize, openContent_.size() - readPos_);
    std::memcpy(reply.data() + FileArg::ReadData, openContent_.data() + readPos_, n);
    readPos_ += n;
    reply[FileArg::ReadCount] = static_cast<std::uint8_t>(n);
    // Each read under this fault uses up one arming, and the reply then reports a count larger
    // than the data it carries.
    if (faults.take(SimFailure::BadChunkCount, static_cast<std::uint8_t>(Cmd::FileRead)))
        reply[FileArg::ReadCount] = BadChunkCountValue;
}

bool SimDataStore::write(const Payload& request, std::size_t maxFileSize, std::size_t capacity)
{
    const std::size_t n = request[FileArg::WriteCount];
    const auto* nameBegin = reinterpret_cast<const char*>(request.data()) + FileArg::WriteName;
    // The name must end with a zero byte before WriteNameEnd, or the write fails.
    const void* zero = std::memchr(nameBegin, 0, WriteNameEnd - FileArg::WriteName);
    if (n < 1 || n > FileChunkSize || !zero) {
        return false;
    }
    const std::string_view name = stripRoot({nameBegin, static_cast<std::size_t>(static_cast<const char*>(zero) - nameBegin)});
    if (name.empty()) {
        return false;
    }
    auto it = files_.find(name);
    // A nonzero WriteFirst replaces the file, so its old size does not count against maxFileSize;
    // otherwise the chunk is appended. The capacity check uses the whole store as it stands.
    const std::size_t have = it == files_.end() || request[FileArg::WriteFirst] ? 0 : it->second.size();
    if (have + n > maxFileSize || bytes() + n > capacity) {
        return false;
    }
    // A new file is created only after every check has passed, so a rejected write leaves no empty
    // entry behind.
    if (it == files_.end())
        it = files_.emplace(std::string(name), std::vector<std::uint8_t>{}).first;
    if (request[FileArg::WriteFirst])
        it->second.clear();
    it->second.insert(it->second.end(), request.begin() + FileArg::WriteData, request.begin() + static_cast<std::ptrdiff_t>(FileArg::WriteData + n));
    return true;
}

void SimDataStore::find(const Payload& request, Payload& reply, SimFaults& faults)
{
    // A nonzero FindFirst rebuilds the list from the pattern; otherwise the call hands out the
    // next entry of the list already built.
    if (request[FileArg::FindFirst] != 0) {
        findResults_.clear();
        findIndex_ = 0;
        const std::string_view pattern = stripRoot(textAt(request, FileArg::FindPattern));
        const std::size_t slash = pattern.rfind('\\');
        const std::string_view dir = slash == std::string_view::npos ? std::string_view{} : pattern.substr(0, slash);
        const std::string_view namePattern = slash == std::string_view::npos ? pattern : pattern.substr(slash + 1);
        for (const auto& [path, content] : files_) {
            std::string_view p = path;
            std::string_view entry;
            if (dir.empty()) {
                // At the root, a file inside a folder yields the folder's name.
                entry = p.substr(0, p.find('\\'));  // root files and folder names
            } else {
                // The directory part is compared without regard to case and must be followed by a
                // backslash. For example, "20090703\\*.*" matches "20090703\\000123" with entry
                // "000123".
                if (p.size() <= dir.size() + 1 || p[dir.size()] != '\\' || !simEqualNoCase(p.substr(0, dir.size()), dir))
                    continue;
                entry = p.substr(dir.size() + 1);
                if (entry.find('\\') != std::string_view::npos)
                    entry = entry.substr(0, entry.find('\\'));
            }
            if (!globMatch(namePattern, entry))
                continue;
            if (!findResults_.empty() && simEqualNoCase(findResults_.back(), entry))
                continue;  // the files of one folder are adjacent in the store's order
            findResults_.emplace_back(entry);
        }
    }
    if (findIndex_ >= findResults_.size())
        return;  // found flag 0
    const std::string& name = findResults_[findIndex_++];
    reply[FileArg::FindFound] = 1;
    // At least one byte is left after the name, so the zeroed reply still ends the text with a
    // zero byte.
    const std::size_t n = std::min(name.size(), PayloadSize - FileArg::FindName - 1);
    std::memcpy(reply.data() + FileArg::FindName, name.data(), n);
    if (faults.take(SimFailure::TextWithoutZero, static_cast<std::uint8_t>(Cmd::FindFile)))
        std::fill(reply.begin() + static_cast<std::ptrdiff_t>(FileArg::FindName + n), reply.end(), static_cast<std::uint8_t>('#'));
}
