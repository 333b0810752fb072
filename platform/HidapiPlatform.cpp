// hidapi backend of the HID platform. Handles are hid_device pointers.
#include "platform/HidapiPlatform.h"

#include <hidapi.h>

#include <algorithm>

namespace {
// Turns a handle back into the hid_device pointer. NullHandle and InvalidHandle give null, so each
// method rejects them before calling hidapi.
hid_device* device(HidPlatform::Handle h)
{
    if (h == HidPlatform::NullHandle || h == HidPlatform::InvalidHandle)
        return nullptr;
    return reinterpret_cast<hid_device*>(h);
}
}  // namespace

// If hid_init fails, enumerate returns nothing, open returns InvalidHandle, and the destructor
// skips hid_exit.
HidapiPlatform::HidapiPlatform() : initialised_(hid_init() == 0) {}

HidapiPlatform::~HidapiPlatform()
{
    if (initialised_)
        hid_exit();
}

std::vector<HidInterfaceInfo> HidapiPlatform::enumerate()
{
    std::vector<HidInterfaceInfo> result;
    if (!initialised_)
        return result;
    // Vendor and product 0 match every device; the paths are copied into strings before the list
    // is freed.
    hid_device_info* list = hid_enumerate(0, 0);
    for (const hid_device_info* d = list; d; d = d->next)
        result.push_back({d->path ? std::string(d->path) : std::string(),
                          {d->vendor_id, d->product_id, d->release_number}});
    hid_free_enumeration(list);
    return result;
}

HidPlatform::Handle HidapiPlatform::open(const std::string& path)
{
    if (!initialised_)
        return InvalidHandle;
    hid_device* d = hid_open_path(path.c_str());
    return d ? reinterpret_cast<Handle>(d) : InvalidHandle;
}

bool HidapiPlatform::getAttributes(Handle handle, HidAttributes& attributes)
{
    hid_device* d = device(handle);
    if (!d)
        return false;
    const hid_device_info* info = hid_get_device_info(d);
    if (!info)
        return false;
    attributes.vendorId = info->vendor_id;
    attributes.productId = info->product_id;
    attributes.versionNumber = info->release_number;
    return true;
}

bool HidapiPlatform::writeOutputReport(Handle handle, const HidReportBytes& report)
{
    hid_device* d = device(handle);
    // True only when all 65 bytes went out; a short count counts as a failure.
    return d && hid_write(d, report.data(), report.size()) == static_cast<int>(report.size());
}

int HidapiPlatform::getFeatureReport(Handle handle, HidReportBytes& report)
{
    hid_device* d = device(handle);
    if (!d)
        return -1;
    // hidapi takes the requested report id from the first byte, so it is set to 0 before the call.
    report[0] = 0;
    // hidraw counts the report id byte too; what a short answer left out is for the caller to judge.
    const int n = hid_get_feature_report(d, report.data(), report.size());
    // The count is never more than the buffer size, and any negative result becomes -1.
    return n < 0 ? -1 : std::min(n, static_cast<int>(report.size()));
}

void HidapiPlatform::close(Handle handle)
{
    if (hid_device* d = device(handle))
        hid_close(d);
}
