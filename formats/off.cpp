// OFF files: "OFF", "COFF" (one scalar per vertex) and "NOFF" (three or four colour values per
// vertex); an optional trailing integer on the face lines is the face's material.
#include <QDebug>
#include <charconv>
#include <climits>
#include <memory>

#include "formats/facewriter.h"
#include "formats/formats.h"
#include "formats/textio.h"
#include "model/modelclass.h"

namespace {

enum class Header { Plain, Scalar, Colors };

// Hue in degrees of an RGB triple; grey is 0.
double hueOf(double r, double g, double b) {
    const double mx = std::max(r, std::max(g, b));
    const double mn = std::min(r, std::min(g, b));
    if (mx == mn) return 0;
    const double d = mx - mn;
    if (mx == r) return 60.0 * (g - b) / d + (g < b ? 360.0 : 0.0);
    if (mx == g) return 60.0 * (b - r) / d + 120.0;
    return 60.0 * (r - g) / d + 240.0;
}

// Face indices are usually plain integers: take the fast path and fall back to the
// truncated-real reading (which also covers "2.9" and "+3") otherwise; a non-number fails.
inline long long faceIndex(std::string_view field) {
    int value = 0;
    auto [ptr, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (ec == std::errc() && ptr == field.data() + field.size()) return value;
    return truncatedIndexField(field);
}

// Reads the next field of a vertex line into `out`; false when no field is left. Plain decimals
// ("-12.375") with at most 15 digits are converted here: the digits as an integer divided by an
// exact power of ten is correctly rounded, so the result is the one toDouble gives, only
// faster. Every other field (exponents, long mantissas, junk) goes to toDouble.
inline bool nextCoordinate(const char*& p, const char* end, double& out) {
    static constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    if (p == end) return false;
    const char* start = p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    unsigned long long mantissa = 0;
    const char* digits = p;
    unsigned d;
    while (p < end && (d = unsigned(*p) - '0') <= 9) mantissa = mantissa * 10 + d, ++p;
    const long long whole = p - digits;
    long long fraction = 0;
    if (p < end && *p == '.') {
        const char* point = ++p;
        while (p < end && (d = unsigned(*p) - '0') <= 9) mantissa = mantissa * 10 + d, ++p;
        fraction = p - point;
    }
    if ((p < end && *p != ' ' && *p != '\t') || whole + fraction == 0 || whole + fraction > 15) {
        // Not a plain decimal (the mantissa may have wrapped; it is not used then).
        while (p < end && *p != ' ' && *p != '\t') ++p;
        out = toDouble(std::string_view(start, size_t(p - start)));
        return true;
    }
    const double value = double(mantissa) / kPow10[fraction];
    out = negative ? -value : value;
    return true;
}

inline double coordinate(std::string_view field) {
    const char* p = field.data();
    double value = 0;
    nextCoordinate(p, p + field.size(), value);
    return value;
}

// The next field of a line, empty when none is left.
inline std::string_view nextField(const char*& p, const char* end) {
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    const char* start = p;
    while (p < end && *p != ' ' && *p != '\t') ++p;
    return std::string_view(start, size_t(p - start));
}

// Next field of a face line when it is a plain integer: 1 read, 0 no field left, -1 the field
// is something else (reals, '+', junk, more than 18 digits).
inline int plainInt(const char*& p, const char* end, long long& out) {
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    if (p == end) return 0;
    const bool negative = *p == '-';
    const char* digits = p + negative;
    const char* q = digits;
    long long value = 0;
    const char* stop = end - digits > 18 ? digits + 18 : end;
    unsigned d;
    while (q < stop && (d = unsigned(*q) - '0') <= 9) value = value * 10 + d, ++q;
    if (q == digits || (q < end && *q != ' ' && *q != '\t')) return -1;
    p = q;
    out = negative ? -value : value;
    return 1;
}

// The common face line (a valid count, then plain integers) without splitting it into fields;
// any other line takes the general path, which holds the rules for odd and broken lines.
inline bool scanPlainFace(std::string_view line, int& n, long long* index, bool& extra, int& material) {
    const char* p = line.data();
    const char* end = p + line.size();
    long long count = 0;
    if (plainInt(p, end, count) != 1 || count < 2 || count >= POLYGON_KINDS) return false;
    for (long long j = 0; j < count; ++j)
        if (plainInt(p, end, index[j]) != 1) return false;
    long long m = 0;
    const int last = plainInt(p, end, m);
    if (last < 0) return false;
    n = int(count);
    extra = last == 1;
    material = extra && m >= INT_MIN && m <= INT_MAX ? int(m) : 0;
    return true;
}

void parseBody(ModelClass* model, TextCursor& cur) {
    std::vector<std::string_view> f;
    f.reserve(16);

    const std::string_view head = cur.nextDataLine();
    Header kind;
    if (equalsNoCase(head, "OFF"))
        kind = Header::Plain;
    else if (equalsNoCase(head, "COFF"))
        kind = Header::Scalar;
    else if (equalsNoCase(head, "NOFF"))
        kind = Header::Colors;
    else
        throw errors(LoadResult::FileTypeError);

    requireFields(splitFields(cur.nextDataLine(), f), 2);
    const long long declaredVertices = countField(f[0]);
    const long long declaredFaces = countField(f[1]);
    // n values need at least 2n - 1 bytes: a value and a separator each, bar the last newline.
    const size_t room = cur.remaining() + 1;
    const int nv = checkCount(declaredVertices, 3, room);
    if (nv < 1) throw errors(LoadResult::NoPoints);
    const int nf = checkCount(declaredFaces, 3, room);
    checkCount((long long)nv + nf, 3, room);

    auto mesh = std::make_unique<Mesh>();
    mesh->ZoneNumber = 0;
    mesh->CountOfVertices = nv;
    mesh->Vertices.resize(size_t(nv) * 3);

    int colors = 0;
    for (int i = 0; i < nv; ++i) {
        const std::string_view line = cur.nextDataLine();
        double* v = &mesh->Vertices[size_t(i) * 3];
        if (i > 0) {
            // After the first line only the leading values matter: no need to split the rest.
            const char* p = line.data();
            const char* end = p + line.size();
            if (!nextCoordinate(p, end, v[0]) || !nextCoordinate(p, end, v[1]) ||
                !nextCoordinate(p, end, v[2]))
                throw errors(LoadResult::UnexpectedEnd);
            float* c = colors ? &mesh->VertexColors[size_t(i) * size_t(colors)] : nullptr;
            for (int j = 0; j < colors; ++j) {
                const std::string_view value = nextField(p, end);
                if (value.empty()) break;
                c[j] = float(toDouble(value));
            }
            continue;
        }
        const size_t have = splitFields(line, f);
        requireFields(have, 3);
        if (kind != Header::Plain) {
            if (kind == Header::Scalar) {
                requireFields(have, 4);
                colors = 1;
            } else {
                requireFields(have, 6);
                colors = int(have) - 3;
            }
            // Later lines may lack their colours (they read 0), so only the bytes bound holds.
            checkCount(nv, colors, room, 1);
            mesh->CountOfColorComponents = colors;
            mesh->VertexColors.assign(size_t(nv) * size_t(colors), 0.0f);
            for (int j = 0; j < colors; ++j)
                mesh->VertexColors[size_t(j)] = float(toDouble(f[3 + size_t(j)]));
        }
        v[0] = coordinate(f[0]);
        v[1] = coordinate(f[1]);
        v[2] = coordinate(f[2]);
    }

    bool withMaterials = false;
    long long index[POLYGON_KINDS];
    for (int face = 0; face < nf; ++face) {
        const std::string_view line = cur.nextDataLine();
        int n = 0, material = 0;
        bool extra = false;
        if (!scanPlainFace(line, n, index, extra, material)) {
            const size_t have = splitFields(line, f);
            requireFields(have, 2);
            const long long declared = countField(f[0]);
            // The count picks the kind slot, so it is checked before it is used as one.
            if (declared < 2) throw errors(LoadResult::FaceTooSmall);
            if (declared >= POLYGON_KINDS) throw errors(LoadResult::UnknownPrimitive);
            n = int(declared);
            requireFields(have, size_t(n) + 1);
            for (int j = 0; j < n; ++j) index[j] = faceIndex(f[size_t(j) + 1]);
            extra = have > size_t(n) + 1;
            material = extra ? toInt(f[size_t(n) + 1]) : 0;
        }
        if (face == 0) {
            withMaterials = extra;
            if (withMaterials) mesh->Materials.assign(KIND_COUNT, {});
            // Files are mostly of one kind: reserve for it within what the bytes can hold.
            const size_t fit = room / (2 * size_t(n + 1));
            mesh->Primitives[size_t(n)].reserve(std::min(size_t(nf), fit) * size_t(n));
            if (withMaterials) mesh->Materials[size_t(n)].reserve(std::min(size_t(nf), fit));
        }
        std::vector<int>& prims = mesh->Primitives[size_t(n)];
        for (int j = 0; j < n; ++j) {
            if (index[j] < 0 || index[j] >= nv) checkIndex(index[j], nv, cur.lineCounter);
            prims.push_back(int(index[j]));
        }
        ++mesh->CountOfPrimitives[size_t(n)];
        if (withMaterials) mesh->Materials[size_t(n)].push_back(material);
    }

    if (colors) {
        std::vector<double> values(static_cast<size_t>(nv));
        for (size_t i = 0; i < size_t(nv); ++i) {
            const float* c = &mesh->VertexColors[i * size_t(colors)];
            values[i] = kind == Header::Scalar ? double(c[0]) : hueOf(c[0], c[1], c[2]);
        }
        mesh->Functions.push_back(std::move(values));
        mesh->CountOfFunctions = 1;
        mesh->FunctionIsMaterial.assign(1, 0);
    }

    model->meshes.append(mesh.release());
    if (colors) model->functionNames.append(ModelClass::tr("Variable0"));
}

// One vertex line's extra columns, fixed for the whole file by the first mesh.
struct VertexColumns {
    int colors = 0;           // 1 for COFF, 3 or 4 for NOFF
    int materialColumn = -1;  // function written after the coordinates of a plain OFF file
};

void appendVertexLines(std::string& out, const Zone& zone, const VertexColumns& cols) {
    const size_t n = std::min(size_t(std::max(zone.CountOfVertices, 0)), zone.Vertices.size() / 3);
    const bool ownColors = cols.colors > 0 && zone.CountOfColorComponents == cols.colors &&
                           zone.VertexColors.size() >= n * size_t(cols.colors);
    const std::vector<double>* material = nullptr;
    if (cols.materialColumn >= 0 && cols.materialColumn < zone.CountOfFunctions &&
        size_t(cols.materialColumn) < zone.Functions.size() &&
        zone.Functions[size_t(cols.materialColumn)].size() >= n)
        material = &zone.Functions[size_t(cols.materialColumn)];
    for (size_t k = 0; k < n; ++k) {
        appendPoint(out, &zone.Vertices[3 * k]);
        if (cols.materialColumn >= 0) {
            out += ' ';
            appendReal(out, material ? (*material)[k] : 0.0);
        }
        for (int c = 0; c < cols.colors; ++c) {
            out += ' ';
            appendReal(out, ownColors ? zone.VertexColors[k * size_t(cols.colors) + size_t(c)] : 0.0f);
        }
        out += '\n';
    }
}

}  // namespace

int parseOFF(ModelClass* model, const QByteArray& bytes) { return parseOFF(model, ByteSpan(bytes)); }

int parseOFF(ModelClass* model, ByteSpan bytes) {
    TextCursor cur(bytes);
    return guardedRun("Error number:", cur.lineCounter, [&] { parseBody(model, cur); });
}

int readOFF(ModelClass* model, const QString& path, const ViewConfig&) {
    FileBytes file;
    if (const int opened = file.open(path)) {
        qDebug() << "Error number:" << 0;
        return opened;
    }
    return parseOFF(model, file.bytes());
}

int writeOFF(ModelClass* model, const QString& fileName, const SaveOptions& options) {
    std::string out;
    int zero = 0;
    const int code = guardedRun("Error in function: writeOFF", zero, [&] {
        VertexColumns cols;
        const char* header = "OFF\n";
        if (!model->meshes.isEmpty()) {
            const Mesh& first = *model->meshes.first();
            switch (first.CountOfColorComponents) {
                case 1:
                    header = "COFF\n";
                    cols.colors = 1;
                    break;
                case 3:
                case 4:
                    header = "NOFF\n";
                    cols.colors = first.CountOfColorComponents;
                    break;
                default:
                    break;  // 0, and counts no OFF dialect holds: coordinates only
            }
            if (first.CountOfColorComponents == 0 && options.saveColorAsMat) {
                for (size_t a = 0; a < first.FunctionIsMaterial.size(); ++a)
                    if (first.FunctionIsMaterial[a]) {
                        cols.materialColumn = int(a);
                        break;
                    }
            }
        }

        long long vertices = 0, faces = 0, bytesGuess = 0;
        for (const Mesh* m : model->meshes) {
            vertices += std::max(m->CountOfVertices, 0);
            faces += meshFaceLineCount(*m);
        }
        for (const Grid* g : model->grids) {
            vertices += std::max(g->CountOfVertices, 0);
            faces += gridFaceLineCount(*g);
        }
        bytesGuess = vertices * (48 + 16 * cols.colors) + faces * 24;
        out.reserve(size_t(std::min(bytesGuess, 1LL << 31)));

        out += header;
        appendInt(out, vertices);
        out += ' ';
        appendInt(out, faces);
        out += " 0\n";
        for (const Mesh* m : model->meshes) appendVertexLines(out, *m, cols);
        for (const Grid* g : model->grids) appendVertexLines(out, *g, cols);
        writeFaces(*model, out, true, 0, options.saveMatInOFF);
    });
    if (code != LoadResult::Ok) return code;
    return writeWholeFile(derivedFileName(fileName, QStringLiteral(".off")), out);
}
