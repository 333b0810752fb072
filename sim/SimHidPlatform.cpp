// The simulated bus: enumeration in the order devices were added, handles that die when a tool
// leaves the bus, and the 65-byte reports carried to and from SimulatedTool.
#include "sim/SimHidPlatform.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr std::uint8_t ReportId = 0;
}

SimHidPlatform::SimHidPlatform(Clock& clock) : clock_(clock) {}

SimHidPlatform::SimHidPlatform(FakeClock& clock) : clock_(clock), virtualClock_(&clock) {}

SimHidPlatform::~SimHidPlatform() = default;

// Each path is "sim-hid:", the device's index in devices_, then its vendor and product id in
// decimal. The index keeps paths distinct even when two tools share vendor and product ids.
void SimHidPlatform::addDevice(Device d)
{
    d.path = "sim-hid:" + std::to_string(devices_.size()) + ':' + std::to_string(d.attributes.vendorId) + ':' +
             std::to_string(d.attributes.productId);
    devices_.push_back(std::move(d));
}

SimulatedTool& SimHidPlatform::addTool(SimScenario scenario)
{
    Device d;
    // virtualClock_ is set only by the FakeClock constructor, so a platform built on a fake clock
    // hands the tool the FakeClock overload. Any other clock takes the plain Clock one.
    d.owned = virtualClock_ ? std::make_unique<SimulatedTool>(*virtualClock_, scenario)
                            : std::make_unique<SimulatedTool>(clock_, scenario);
    d.tool = d.owned.get();
    d.attributes = {static_cast<std::uint16_t>(ToolVendorId), static_cast<std::uint16_t>(ToolProductId), SimToolVersionNumber};
    addDevice(std::move(d));
    // The tool lives behind a unique_ptr, so the returned reference survives later push_backs that
    // move Device entries.
    return *devices_.back().tool;
}

void SimHidPlatform::addTool(SimulatedTool& external)
{
    Device d;
    d.tool = &external;
    d.attributes = {static_cast<std::uint16_t>(ToolVendorId), static_cast<std::uint16_t>(ToolProductId), SimToolVersionNumber};
    addDevice(std::move(d));
}

void SimHidPlatform::addForeignDevice(std::uint16_t vid, std::uint16_t pid, bool openable, bool pathReadable)
{
    Device d;
    d.attributes = {vid, pid, 0x0001};
    d.openable = openable;
    d.pathReadable = pathReadable;
    addDevice(std::move(d));
}

SimulatedTool* SimHidPlatform::tool(std::size_t i)
{
    // Only devices with a tool are counted. The post-decrement lets i = 1 skip the first tool and
    // return the second.
    for (auto& d : devices_)
        if (d.tool && i-- == 0)
            return d.tool;
    return nullptr;
}

int SimHidPlatform::openHandles() const
{
    return static_cast<int>(std::count_if(handles_.begin(), handles_.end(), [](const OpenHandle& h) { return h.device >= 0; }));
}

// Foreign devices always enumerate; a tool enumerates only while it is present.
bool SimHidPlatform::enumerable(const Device& d) const { return !d.tool || d.tool->present(); }

std::vector<HidInterfaceInfo> SimHidPlatform::enumerate()
{
    ++enumerations_;
    std::vector<HidInterfaceInfo> result;
    for (const auto& d : devices_)
        if (enumerable(d))
            result.push_back({d.pathReadable ? d.path : std::string(), d.attributes});
    return result;
}

HidPlatform::Handle SimHidPlatform::open(const std::string& path)
{
    ++opens_;
    for (std::size_t i = 0; i < devices_.size(); ++i) {
        const Device& d = devices_[i];
        if (d.path != path)
            continue;
        if (!enumerable(d) || !d.openable || !d.pathReadable)
            return InvalidHandle;
        // The tool's connection generation is captured here. live() compares it later, so a handle
        // opened before an unplug stays dead after the tool returns.
        OpenHandle h{static_cast<int>(i), d.tool ? d.tool->connectionGeneration() : 0};
        // The first free slot is reused, and the handle is slot index + 1. Slot 0 becomes handle
        // 1, so handle 0 and negative handles never name a slot.
        auto free = std::find_if(handles_.begin(), handles_.end(), [](const OpenHandle& o) { return o.device < 0; });
        if (free == handles_.end())
            free = handles_.insert(handles_.end(), h);
        else
            *free = h;
        return static_cast<Handle>(free - handles_.begin()) + 1;
    }
    return InvalidHandle;
}

SimHidPlatform::Device* SimHidPlatform::live(Handle handle)
{
    if (handle <= 0 || static_cast<std::size_t>(handle) > handles_.size())
        return nullptr;
    const OpenHandle& h = handles_[static_cast<std::size_t>(handle) - 1];
    if (h.device < 0)
        return nullptr;
    Device& d = devices_[static_cast<std::size_t>(h.device)];
    // The handle is dead once the tool left the bus or was plugged in again under a new
    // generation.
    if (d.tool && (d.tool->connectionGeneration() != h.generation || !d.tool->present()))
        return nullptr;
    return &d;
}

bool SimHidPlatform::getAttributes(Handle handle, HidAttributes& attributes)
{
    const Device* d = live(handle);
    if (!d)
        return false;
    attributes = d->attributes;
    return true;
}

bool SimHidPlatform::writeOutputReport(Handle handle, const HidReportBytes& report)
{
    Device* d = live(handle);
    // Byte 0 must be the report id 0; the PayloadSize bytes after it form the request.
    if (!d || report[0] != ReportId)
        return false;
    if (!d->tool)
        return true;  // a foreign device takes the report and does nothing with it
    Payload request;
    std::memcpy(request.data(), report.data() + 1, PayloadSize);
    return d->tool->receiveRequest(request);
}

int SimHidPlatform::getFeatureReport(Handle handle, HidReportBytes& report)
{
    Device* d = live(handle);
    if (!d || !d->tool || report[0] != ReportId)
        return -1;  // foreign devices have no feature report of this layout
    Payload reply;
    const int sent = d->tool->replyForFeatureRead(reply);
    // A negative count from the tool means it sends nothing, and the read fails.
    if (sent < 0)
        return -1;
    // As hidraw delivers a report of a device without numbered reports: the report id first, then
    // what the device sent; the caller's bytes beyond that are not touched.
    const std::size_t payloadBytes = std::min(static_cast<std::size_t>(sent), PayloadSize);
    std::memcpy(report.data() + 1, reply.data(), payloadBytes);
    // The count includes the report id byte. For example, sent = 24 gives 25, and a count above
    // PayloadSize is cut to PayloadSize + 1.
    return static_cast<int>(payloadBytes + 1);
}

void SimHidPlatform::close(Handle handle)
{
    // Unknown handles are ignored. Closing only frees the slot and never shrinks handles_, so
    // other handle numbers keep their slots and a second close is harmless.
    if (handle <= 0 || static_cast<std::size_t>(handle) > handles_.size())
        return;
    handles_[static_cast<std::size_t>(handle) - 1].device = -1;
}
