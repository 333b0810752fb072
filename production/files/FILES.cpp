// The C entry points of the image library over live image handles.
#include "production/files/FILES.h"
#include "production/files/FilesImage.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <sys/stat.h>

// The handle type points at this wrapper around files::Image.
struct FILES_Image {
    files::Image image;
};

namespace {

// Holds every handle that adopt returned and FILES_DestroyImage has not yet released. It is a
// function-local static, built on first use.
std::set<FILES_Image*>& live()
{
    static std::set<FILES_Image*> handles;
    return handles;
}

files::Image* imageOf(FILES_Handle h)
{
    // A pointer is only compared against the set before it is dereferenced, so a foreign or
    // destroyed handle yields nullptr.
    return live().count(h) ? &h->image : nullptr;
}

FILES_Handle adopt(std::unique_ptr<FILES_Image> image)
{
    // Ownership passes from the unique_ptr to the registry. The object is deleted only in
    // FILES_DestroyImage.
    FILES_Handle h = image.release();
    live().insert(h);
    return h;
}

// The whole file, if it is a regular file within the size limit.
bool readFile(const char* path, std::vector<std::uint8_t>& bytes)
{
    // Asked before opening as well: opening a FIFO for reading blocks until someone writes to it.
    struct stat before {};
    if (::stat(path, &before) != 0 || !S_ISREG(before.st_mode))
        return false;
    std::FILE* f = std::fopen(path, "rb");
    if (!f)
        return false;
    struct stat st {};
    // The open file is checked again through fstat, because the path may name something else after
    // the first stat. Files over FILES_MAX_FILE_SIZE (64 MB) are refused.
    const bool regular = ::fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
                         static_cast<std::uint64_t>(st.st_size) <= FILES_MAX_FILE_SIZE;
    if (regular) {
        bytes.resize(static_cast<std::size_t>(st.st_size));
        // fread is skipped for an empty file, and bytes is shrunk to what was actually read.
        const std::size_t got = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), f);
        bytes.resize(got);
    }
    // A short read without a stream error still succeeds, with fewer bytes.
    const bool readOk = regular && !std::ferror(f);
    std::fclose(f);
    return readOk;
}

}  // namespace

extern "C" {

unsigned int FILES_ImageFromFile(const char* path, FILES_Handle* image, int format)
{
    if (!path || !image || format != FILES_FORMAT_HEX)
        return FILES_ERR_ARGUMENT;
    std::vector<std::uint8_t> text;
    // Every readFile failure is reported as FILES_ERR_NOT_FOUND.
    if (!readFile(path, text))
        return FILES_ERR_NOT_FOUND;
    auto made = std::make_unique<FILES_Image>();
    // On a parse error the unique_ptr frees the partial image, and *image is left unchanged.
    if (const unsigned s = files::imageFromHex(text, made->image); s != FILES_OK)
        return s;
    const char* slash = std::strrchr(path, '/');
    // The name is the part after the last '/': "/opt/fw/app.hex" gives "app.hex". A path without
    // '/' is kept whole.
    made->image.name = slash ? slash + 1 : path;
    *image = adopt(std::move(made));
    return FILES_OK;
}

unsigned int FILES_CreateImage(FILES_Handle* image, int id)
{
    if (!image)
        return FILES_ERR_ARGUMENT;
    auto made = std::make_unique<FILES_Image>();
    // For example, id 7 gives the name "Image 7".
    made->image.name = "Image " + std::to_string(id);
    *image = adopt(std::move(made));
    return FILES_OK;
}

unsigned int FILES_CreateImageFromMapping(FILES_Handle* image, const FILES_Mapping* mapping)
{
    // With Count zero, Sectors may be null, and the result is an image without elements.
    if (!image || !mapping || (mapping->Count > 0 && !mapping->Sectors))
        return FILES_ERR_ARGUMENT;
    auto made = std::make_unique<FILES_Image>();
    for (unsigned i = 0; i < mapping->Count; ++i) {
        const FILES_Sector& s = mapping->Sectors[i];
        if (s.Size > FILES_MAX_FILE_SIZE)
            return FILES_ERR_ARGUMENT;  // no part has sectors this large; refuse before allocating
        // Sectors that overlap make add fail, and the whole new image is freed. Touching sectors
        // are merged by add into one element.
        if (!made->image.add(s.Address, std::vector<std::uint8_t>(s.Size, 0xFF)))
            return FILES_ERR_ARGUMENT;
    }
    *image = adopt(std::move(made));
    return FILES_OK;
}

unsigned int FILES_DestroyImage(FILES_Handle image)
{
    // The handle is validated before it is erased from the registry and deleted, so a second
    // destroy returns FILES_ERR_HANDLE.
    if (!imageOf(image))
        return FILES_ERR_HANDLE;
    live().erase(image);
    delete image;
    return FILES_OK;
}

unsigned int FILES_GetImageNbElement(FILES_Handle image, unsigned int* count)
{
    const files::Image* img = imageOf(image);
    if (!img)
        return FILES_ERR_HANDLE;
    if (!count)
        return FILES_ERR_ARGUMENT;
    *count = static_cast<unsigned>(img->elements().size());
    return FILES_OK;
}

unsigned int FILES_GetImageElement(FILES_Handle image, unsigned int index, FILES_ImageElement* element)
{
    const files::Image* img = imageOf(image);
    if (!img)
        return FILES_ERR_HANDLE;
    if (!element)
        return FILES_ERR_ARGUMENT;
    if (index >= img->elements().size())
        return FILES_ERR_INDEX;
    const files::Element& e = img->elements()[index];
    const auto length = static_cast<unsigned>(e.data.size());
    if (element->Data) {
        // If the buffer is too small, only Length is written back; Address stays unchanged and
        // nothing is copied.
        if (element->Length < length) {
            element->Length = length;
            return FILES_ERR_ARGUMENT;
        }
        std::memcpy(element->Data, e.data.data(), length);
    }
    element->Address = e.address;
    element->Length = length;
    return FILES_OK;
}

unsigned int FILES_SetImageElement(FILES_Handle image, unsigned int index, int insert, const FILES_ImageElement* element)
{
    files::Image* img = imageOf(image);
    if (!img)
        return FILES_ERR_HANDLE;
    if (!element || (element->Length > 0 && !element->Data))
        return FILES_ERR_ARGUMENT;
    const std::span<const std::uint8_t> bytes(element->Data, element->Length);
    // Any nonzero insert adds the element; index is read only when replacing.
    if (insert)
        return img->add(element->Address, bytes) ? FILES_OK : FILES_ERR_ARGUMENT;
    if (index >= img->elements().size())
        return FILES_ERR_INDEX;
    // replace restores the old element at the same index if the new bytes do not fit.
    return img->replace(index, element->Address, bytes) ? FILES_OK : FILES_ERR_ARGUMENT;
}

unsigned int FILES_FilterImageForOperation(FILES_Handle image, const FILES_Mapping* mapping, int operation)
{
    files::Image* img = imageOf(image);
    if (!img)
        return FILES_ERR_HANDLE;
    if (!mapping || operation != 0 || (mapping->Count > 0 && !mapping->Sectors))
        return FILES_ERR_ARGUMENT;
    // The whole image is rebuilt, and elements outside every sector are dropped.
    img->keepOnly(std::span(mapping->Sectors, mapping->Count));
    return FILES_OK;
}

unsigned int FILES_SetImageName(FILES_Handle image, const char* name)
{
    files::Image* img = imageOf(image);
    if (!img)
        return FILES_ERR_HANDLE;
    if (!name || std::strlen(name) > FILES_MAX_NAME)
        return FILES_ERR_ARGUMENT;
    img->name = name;
    return FILES_OK;
}

unsigned int FILES_GetImageName(FILES_Handle image, char* name, unsigned int size)
{
    const files::Image* img = imageOf(image);
    if (!img)
        return FILES_ERR_HANDLE;
    // size must exceed the name length to hold the terminating zero: "app.hex" (7 characters)
    // needs at least 8.
    if (!name || size <= img->name.size())
        return FILES_ERR_ARGUMENT;
    std::memcpy(name, img->name.c_str(), img->name.size() + 1);
    return FILES_OK;
}

}  // extern "C"
