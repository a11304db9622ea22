// The values of one DataArray of a VTK XML file, whatever its encoding: ascii text, inline
// base64, or appended raw or base64 bytes, each either plain or zlib-compressed in blocks.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "formats/binaryio.h"
#include "formats/formats.h"

// The value types of the format, under its own names.
enum class VtkScalar { Int8, UInt8, Int16, UInt16, Int32, UInt32, Int64, UInt64, Float32, Float64 };

// False for a type name the reader does not know, `type` then unchanged. Case matters;
// "Char" and "UChar" are the 8-bit types.
bool vtkScalarOf(std::string_view name, VtkScalar& type);
// Bytes of one value.
int vtkScalarSize(VtkScalar type);
inline bool vtkScalarIsReal(VtkScalar t) { return t == VtkScalar::Float32 || t == VtkScalar::Float64; }

// Where the arrays of one file find their bytes, from the root element and <AppendedData>.
// Views into the file's bytes, which must outlive it.
struct VtkArrayContext {
    ByteSpan file;
    bool bigEndian = false;
    int headerSize = 4;  // UInt32 or UInt64 block headers
    // A compressor is named on the root: every binary or appended array is then in zlib blocks.
    bool compressed = false;
    // An <AppendedData> section exists; appendedBase64 when its encoding is "base64", not raw.
    bool haveAppended = false;
    bool appendedBase64 = false;
    size_t appendedStart = 0;  // first byte after the '_' marker
};

// One <DataArray> element as the reader found it; the views point into the file's bytes.
struct VtkDataArray {
    VtkScalar type = VtkScalar::Float32;
    int components = 1;
    std::string_view name;
    enum Format { Ascii, Binary, Appended } format = Ascii;
    // Appended arrays: where the array starts, counted from appendedStart in the section's
    // stored bytes (base64 characters when the section is base64). Binary: the text is base64.
    unsigned long long offset = 0;  // appended arrays
    std::string_view text;          // the element's content (ascii and binary)
};

// Exactly `count` values of `array`, converted. Sizes are checked against the bytes the file
// has left before anything is allocated or inflated: a size the file cannot hold throws
// errors(UnexpectedEnd), a size that disagrees with `count` errors(UnknownError). Integer
// arrays in ascii must hold integers; reals that are not numbers read 0.
// `count` is in values, components included; `out` is resized to it. Damaged base64 or a
// damaged compressed block throws errors(LoadResult::UnknownError), a missing appended section
// errors(LoadResult::UnexpectedEnd), zlib out of memory errors(LoadResult::NoMemory).
void decodeVtkArray(const VtkDataArray& array, const VtkArrayContext& context, size_t count,
                    std::vector<double>& out);
void decodeVtkArray(const VtkDataArray& array, const VtkArrayContext& context, size_t count,
                    std::vector<long long>& out);

// The stored bytes of `count` values of a binary or appended `array`, in the file's byte order,
// checked and failing as decodeVtkArray checks and fails: a pointer into the file where they lie
// there plainly, else into `storage`, which then owns them (compressed blocks are inflated on
// every core). Null for an ascii array, which has no stored bytes.
const char* vtkArrayBytes(const VtkDataArray& array, const VtkArrayContext& context, size_t count,
                          std::unique_ptr<char[]>& storage);
// The same type as the binary readers name it.
Scalar scalarOfVtk(VtkScalar type);
