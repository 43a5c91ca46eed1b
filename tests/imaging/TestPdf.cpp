/*
 * Builds PDF files as text for tests. MakePdf and MakePdfFromObjects number plain dictionary
 * strings from 1 and append a cross-reference table. MakeRichPdf assembles PdfObject values
 * (images, a TrueType font built byte by byte, pages, the page tree and, last, the catalogue) and
 * hands them to WriteObjects. When an Encryption is given, WriteObjects encrypts each stream with
 * a key derived from its object number before offsets are taken, then adds the encryption
 * dictionary as the final object. Offsets in the table are byte positions in the returned string,
 * so the text must reach disk byte for byte.
 */
#include "imaging/TestPdf.h"

#include <QCryptographicHash>
#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <sstream>

namespace testsupport {

namespace {

// Uses the stream's default formatting, so whole values print without a decimal point: 612 gives
// "612" and 0.5 gives "0.5".
std::string Number(double value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

// /Length counts only `content`; the newline before "endstream" is the end-of-line marker and is
// not part of the data.
std::string Stream(const std::string& dictionary, const std::string& content) {
    return "<< " + dictionary + " /Length " + std::to_string(content.size()) + " >>\nstream\n" +
           content + "\nendstream";
}

// Zero or negative `times` yields an empty string.
std::string Repeated(const std::string& text, int times) {
    std::string repeated;
    for (int i = 0; i < times; ++i) {
        repeated += text;
    }
    return repeated;
}

// The cross-reference table of objects 1 to offsets.size(), found at `at`, and the trailer after
// it, with `entries` besides its size.
std::string CrossReference(std::size_t at, const std::vector<std::size_t>& offsets,
                           const std::string& entries) {
    // Entry 0 is the head of the free list, so the table covers one more object than there are
    // offsets: three objects give "/Size 4".
    const std::string size = std::to_string(offsets.size() + 1);
    std::string text = "xref\n0 " + size + "\n0000000000 65535 f \n";
    // Each entry is exactly 20 bytes, like the free entry above: a ten-digit offset, a five-digit
    // generation, "n", a space and a newline. Readers locate entries by that fixed width.
    for (const std::size_t offset : offsets) {
        char entry[32];
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        text += entry;
    }
    // `at` must be the byte offset of the "xref" keyword, which startxref gives. Callers pass the
    // document's length before the table is appended.
    return text + "trailer\n<< /Size " + size + entries + " >>\nstartxref\n" + std::to_string(at) +
           "\n%%EOF\n";
}

} // namespace

// Objects 1 and 2 are the catalogue and the page tree, and each page takes two numbers. Four pages
// therefore give 3 + 2 * 4 = 11.
int FirstExtraObject(std::size_t pageCount) {
    return static_cast<int>(3 + 2 * pageCount);
}

std::string MakePdf(const std::vector<TestPage>& pages, const std::vector<std::string>& objects) {
    // Objects: 1 the catalogue, 2 the page tree, then for every page its page object and its
    // content stream.
    std::vector<std::string> all;
    all.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        // Page i is object 3 + 2i and its content is 4 + 2i. This matches the order of the pushes
        // below and FirstExtraObject.
        kids += std::to_string(3 + 2 * i) + " 0 R ";
    }
    all.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) +
                  " >>");
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const TestPage& page = pages[i];
        // An empty string leaves out the /Resources entry altogether instead of writing an empty
        // dictionary.
        const std::string resources = page.resources.empty() ? "" : " /Resources " + page.resources;
        all.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + Number(page.width) + " " +
                      Number(page.height) + "] /Rotate " + std::to_string(page.rotate) + resources +
                      " /Contents " + std::to_string(4 + 2 * i) + " 0 R >>");
        all.push_back("<< /Length " + std::to_string(page.content.size()) + " >>\nstream\n" +
                      page.content + "\nendstream");
    }
    // Appended after the pages, so the first extra object gets number
    // FirstExtraObject(pages.size()).
    all.insert(all.end(), objects.begin(), objects.end());
    return MakePdfFromObjects(all);
}

std::string MakePdfFromObjects(const std::vector<std::string>& objects) {
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // The offset is taken before appending, so it points at the "N 0 obj" line; vector index i
        // becomes object i + 1.
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    // The trailer names object 1 as the root, so objects[0] must be the catalogue.
    return pdf + CrossReference(pdf.size(), offsets, " /Root 1 0 R");
}

SlowDrawing TinyStepTiling(int firstObject) {
    // One blue unit square repeated every 0.0001 points. Covering the 612 by 792 rectangle of the
    // content below takes 6,120,000 by 7,920,000 tiles.
    const std::string tile = "0 0 1 rg 0 0 1 1 re f";
    return {"TinyStepTiling",
            {Stream("/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 1 1] "
                    "/XStep 0.0001 /YStep 0.0001 /Resources << >>",
                    tile)},
            "<< /Pattern << /P " + std::to_string(firstObject) + " 0 R >> >>",
            "/Pattern cs /P scn 0 0 612 792 re f"};
}

SlowDrawing NestedForms(int firstObject) {
    constexpr int kLevels = 4;
    // Level l is object firstObject + l, and every level but the last draws the next a thousand
    // times. The page's single "/F Do" therefore ends in 1000 * 1000 * 1000, one billion fills of
    // the last level's rectangle.
    SlowDrawing drawing{"NestedForms", {}, "", "/F Do"};
    for (int level = 0; level < kLevels; ++level) {
        const std::string box = "/Type /XObject /Subtype /Form /BBox [0 0 612 792]";
        // Only the last level lacks an /F resource, which ends the chain.
        if (level + 1 < kLevels) {
            drawing.objects.push_back(Stream(box + " /Resources << /XObject << /F " +
                                                 std::to_string(firstObject + level + 1) +
                                                 " 0 R >> >>",
                                             Repeated("/F Do\n", 1000)));
        } else {
            drawing.objects.push_back(Stream(box, "0 0 1 rg 0 0 612 792 re f"));
        }
    }
    drawing.resources = "<< /XObject << /F " + std::to_string(firstObject) + " 0 R >> >>";
    return drawing;
}

namespace {

// An object of a document being written: its text, or for a stream the entries of its
// dictionary and its data.
struct PdfObject {
    // For a stream, `body` holds the dictionary's entries without "<<", ">>" or /Length;
    // WriteObjects adds those after any encryption. Otherwise `body` is the whole object text.
    std::string body;
    std::optional<std::string> stream{};
};

// Writes the most significant byte first and keeps only the low `bytes` bytes: 0x12345678 with 2
// bytes gives 0x56 0x78.
std::string BigEndian(std::uint32_t value, int bytes) {
    std::string text;
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) {
        text += static_cast<char>((value >> shift) & 0xFF);
    }
    return text;
}

// Negative values wrap through uint16_t into two's complement, so U16(-800) gives 0xFC 0xE0.
std::string U16(int value) {
    return BigEndian(static_cast<std::uint16_t>(value), 2);
}

std::string U32(std::uint32_t value) {
    return BigEndian(value, 4);
}

// A TrueType font program of two glyphs: .notdef, empty, and a square of 800 units on an em of
// 1000, which the character "A" maps to.
std::string SquareFontProgram() {
    const int em = 1000;
    const int side = 800;
    // One contour with bounds 0,0 to 800,800. Flags of 0x01 put every point on the curve and make
    // each coordinate a 16-bit step from the previous one. So x steps 0, 0, 800, 0 and y steps 0,
    // 800, 0, -800 give the corners (0,0), (0,800), (800,800), (800,0).
    const std::string square = U16(1) + U16(0) + U16(0) + U16(side) + U16(side) + // bounds
                               U16(3) + U16(0) +        // the contour's last point, no instructions
                               std::string(4, '\x01') + // four points on the curve
                               U16(0) + U16(0) + U16(side) + U16(0) + // x, as steps
                               U16(0) + U16(side) + U16(0) + U16(-side);
    // The format 0 subtable maps each of the 256 codes to a glyph; every code but 'A' goes to
    // glyph 0.
    std::string macRoman(256, '\0');
    macRoman['A'] = 1;

    // Sorted by tag, as the table directory must be.
    const std::vector<std::pair<std::string, std::string>> tables = {
        {"cmap", U16(0) + U16(1) + U16(1) + U16(0) + U32(12) + // one Macintosh subtable
                     U16(0) + U16(6 + 256) + U16(0) + macRoman},
        {"glyf", square},
        {"head", U32(0x00010000) + U32(0x00010000) + U32(0) + U32(0x5F0F3CF5) + U16(0x000B) +
                     U16(em) + std::string(16, '\0') + U16(0) + U16(0) + U16(side) + U16(side) +
                     U16(0) + U16(8) + U16(2) + U16(0) + U16(0)},
        {"hhea", U32(0x00010000) + U16(em) + U16(0) + U16(0) + U16(em) + U16(0) + U16(em - side) +
                     U16(side) + U16(1) + U16(0) + U16(0) + std::string(8, '\0') + U16(0) + U16(2)},
        {"hmtx", U16(em) + U16(0) + U16(em) + U16(0)},
        {"loca", U16(0) + U16(0) + U16(static_cast<int>(square.size() / 2))},
        {"maxp", U32(0x00010000) + U16(2) + U16(4) + U16(1) + U16(0) + U16(0) + U16(2) +
                     std::string(14, '\0')},
        {"post", U32(0x00030000) + std::string(28, '\0')},
    };
    // The readers of embedded fonts do not check the tables' sums, so they are left 0.
    std::string directory =
        U32(0x00010000) + U16(static_cast<int>(tables.size())) + U16(128) + U16(3) + U16(0);
    // Table data follow the directory in the same order. The loca table above stores halved
    // offsets: glyph 0 spans 0 to 0 and is empty, and the square's 34 bytes end at a stored value
    // of 17.
    std::string data;
    // The directory has a 12-byte header plus 16 bytes per table, so with eight tables the first
    // table starts at byte 140. The header's 128, 3 and 0 are 16 * 8, log2 of 8, and 16 * 8 - 128.
    const std::size_t start = 12 + 16 * tables.size();
    for (const auto& [tag, table] : tables) {
        // Each table's offset is taken before it is appended, after the previous table's padding;
        // the recorded length is the unpadded one.
        directory += tag + U32(0) + U32(static_cast<std::uint32_t>(start + data.size())) +
                     U32(static_cast<std::uint32_t>(table.size()));
        data += table;
        // Rounds up to a multiple of four so the next table starts on a four-byte boundary: the
        // 274-byte cmap takes 276.
        data.resize((data.size() + 3) / 4 * 4, '\0');
    }
    return directory + data;
}

std::string Hex(const std::string& bytes) {
    // A PDF hex string: each byte as two hex digits between angle brackets.
    return "<" + QByteArray::fromStdString(bytes).toHex().toStdString() + ">";
}

// Returns the 16 raw digest bytes, not hex text.
std::string Md5(const std::string& bytes) {
    return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Md5)
        .toStdString();
}

// RC4: the key schedule permutes 0 to 255 using the key bytes cyclically, then each data byte is
// XORed with the next keystream byte. Applying it twice with the same key restores the data.
std::string Rc4(const std::string& key, const std::string& data) {
    std::array<unsigned char, 256> state{};
    for (std::size_t i = 0; i < state.size(); ++i) {
        state[i] = static_cast<unsigned char>(i);
    }
    for (std::size_t i = 0, j = 0; i < state.size(); ++i) {
        j = (j + state[i] + static_cast<unsigned char>(key[i % key.size()])) % 256;
        std::swap(state[i], state[j]);
    }
    std::string out = data;
    std::size_t i = 0;
    std::size_t j = 0;
    for (char& c : out) {
        i = (i + 1) % 256;
        j = (j + state[i]) % 256;
        std::swap(state[i], state[j]);
        c = static_cast<char>(c ^ state[(state[i] + state[j]) % 256]);
    }
    return out;
}

// The standard security handler, revision 2: a 40-bit RC4 key for the document, and one for
// each object made from it.
struct Encryption {
    Encryption(const std::string& userPassword, const std::string& ownerPassword) {
        // This is the /O entry: the padded user password encrypted with the first five bytes of
        // the MD5 of the padded owner password.
        const std::string ownerKey = Md5(Padded(ownerPassword)).substr(0, 5);
        owner = Rc4(ownerKey, Padded(userPassword));
        // The permissions, lowest byte first.
        key = Md5(Padded(userPassword) + owner + std::string("\xFC\xFF\xFF\xFF", 4) + id)
                  .substr(0, 5);
        // For revision 2, /U is the padding encrypted with the document key. A reader that derives
        // a key from a given password and reproduces /U accepts that password.
        user = Rc4(key, Padded(""));
    }

    // Passwords are cut to 32 bytes or filled up from the fixed padding to exactly 32; an empty
    // password yields the padding itself.
    static std::string Padded(const std::string& password) {
        static const std::string padding("\x28\xBF\x4E\x5E\x4E\x75\x8A\x41\x64\x00\x4E\x56\xFF"
                                         "\xFA\x01\x08\x2E\x2E\x00\xB6\xD0\x68\x3E\x80\x2F\x0C"
                                         "\xA9\xFE\x64\x53\x69\x7A",
                                         32);
        return (password + padding).substr(0, 32);
    }

    std::string Encrypt(std::size_t number, const std::string& data) const {
        // The object key is the document key, then the object number's three lowest bytes (lowest
        // first) and a two-byte generation of 0. Object 300 (0x12C), for example, appends 0x2C
        // 0x01 0x00 0x00 0x00. Its MD5 is cut to the key length plus five, here 10 bytes.
        const std::string objectKey =
            key + static_cast<char>(number & 0xFF) + static_cast<char>((number >> 8) & 0xFF) +
            static_cast<char>((number >> 16) & 0xFF) + std::string(2, '\0');
        return Rc4(Md5(objectKey).substr(0, 10), data);
    }

    // The permissions, -4, allow everything.
    std::string Dictionary() const {
        // /P -4 is 0xFFFFFFFC as a 32-bit value, the same bytes FC FF FF FF that went into the key
        // lowest first. The two must agree, or no password derives the key.
        return "<< /Filter /Standard /V 1 /R 2 /O " + Hex(owner) + " /U " + Hex(user) + " /P -4 >>";
    }

    // Feeds into the document key and is written twice as the trailer's /ID, from which readers
    // derive the same key.
    const std::string id = Md5("velmora test document");
    std::string owner;
    std::string user;
    std::string key;
};

// `objects` is taken by value, so encryption can rewrite streams in place without touching the
// caller's vector.
std::string WriteObjects(std::vector<PdfObject> objects, std::size_t root,
                         const std::optional<Encryption>& encryption) {
    std::string trailerEntries;
    if (encryption) {
        for (std::size_t i = 0; i < objects.size(); ++i) {
            if (objects[i].stream) {
                // Stream i is object i + 1 and its key uses that number, so the order must not
                // change after this.
                objects[i].stream = encryption->Encrypt(i + 1, *objects[i].stream);
            }
        }
        // Added after the loop, so the encryption dictionary itself stays unencrypted; as the last
        // object, its number is the new size.
        objects.push_back({encryption->Dictionary()});
        trailerEntries = " /Encrypt " + std::to_string(objects.size()) + " 0 R /ID [" +
                         Hex(encryption->id) + " " + Hex(encryption->id) + "]";
    }

    // The comment line of four bytes above 127 after the header marks the file as binary for tools
    // that judge by the first bytes.
    std::string pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n";
        if (objects[i].stream) {
            // /Length is taken after encryption; RC4 keeps the length, so it equals the plain
            // data's length.
            pdf += "<< " + objects[i].body + " /Length " +
                   std::to_string(objects[i].stream->size()) + " >>\nstream\n" +
                   *objects[i].stream + "\nendstream";
        } else {
            pdf += objects[i].body;
        }
        pdf += "\nendobj\n";
    }
    // `root` is passed explicitly because in rich documents the catalogue is the last object, not
    // object 1.
    return pdf + CrossReference(pdf.size(), offsets,
                                " /Root " + std::to_string(root) + " 0 R" + trailerEntries);
}

// An indirect reference with generation 0, the only generation written.
std::string Reference(std::size_t number) {
    return std::to_string(number) + " 0 R";
}

std::string WriteRichPdf(const std::vector<TestPage>& pages,
                         const std::optional<Encryption>& encryption) {
    // Objects: 1 to 5 the resources, then each page and its content, the page tree and last
    // the catalogue.
    const std::string font = SquareFontProgram();
    std::vector<PdfObject> objects = {
        {"/Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceGray "
         "/BitsPerComponent 8",
         std::string{static_cast<char>(kDarkGrey), static_cast<char>(kLightGrey)}},
        {"/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB "
         "/BitsPerComponent 8",
         std::string("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\xFF\xFF\xFF", 12)},
        {"/Length1 " + std::to_string(font.size()), font},
        {"<< /Type /FontDescriptor /FontName /VelmoraSquare /Flags 4 /FontBBox [0 0 800 800] "
         "/ItalicAngle 0 /Ascent 800 /Descent 0 /CapHeight 800 /StemV 80 /FontFile2 " +
         Reference(3) + " >>"},
        {"<< /Type /Font /Subtype /TrueType /BaseFont /VelmoraSquare /FirstChar 65 /LastChar 65 "
         "/Widths [1000] /FontDescriptor " +
         Reference(4) + " >>"},
    };
    // Every page gets the same resource dictionary, written inline into each page object.
    const std::string resources = "<< /XObject << /Grey " + Reference(1) + " /Colour " +
                                  Reference(2) + " >> /Font << /Square " + Reference(5) + " >> >>";
    // The page tree follows the five resources and two objects per page: four pages give 5 + 8 + 1
    // = 14, and the catalogue after it is 15.
    const std::size_t tree = objects.size() + 2 * pages.size() + 1;
    std::string kids;
    for (const TestPage& page : pages) {
        // Refers to the page object about to be pushed. With five resources the first page is 6,
        // and its content, objects.size() + 2 at the push, is 7.
        kids += Reference(objects.size() + 1) + " ";
        objects.push_back({"<< /Type /Page /Parent " + Reference(tree) + " /MediaBox [0 0 " +
                           Number(page.width) + " " + Number(page.height) + "] /Rotate " +
                           std::to_string(page.rotate) + " /Resources " + resources +
                           " /Contents " + Reference(objects.size() + 2) + " >>"});
        // An empty body gives a stream whose dictionary holds only /Length.
        objects.push_back({"", page.content});
    }
    objects.push_back(
        {"<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>"});
    // Written last, so a file cut short loses the catalogue first.
    objects.push_back({"<< /Type /Catalog /Pages " + Reference(tree) + " >>"});
    const std::size_t catalogue = objects.size();
    return WriteObjects(std::move(objects), catalogue, encryption);
}

} // namespace

std::string DrawImage(const std::string& name, double x, double y, double width, double height) {
    // q and Q save and restore the graphics state. The cm that scales the unit image square to
    // width by height at (x, y) therefore does not carry over to later drawing.
    return "q " + Number(width) + " 0 0 " + Number(height) + " " + Number(x) + " " + Number(y) +
           " cm /" + name + " Do Q\n";
}

std::string DrawText(const std::string& text, double size, double x, double y) {
    // `text` goes into a literal string unescaped, so it must hold no unbalanced parentheses or
    // backslashes. Only "A" has a glyph.
    return "BT /Square " + Number(size) + " Tf " + Number(x) + " " + Number(y) + " Td (" + text +
           ") Tj ET\n";
}

std::string MakeRichPdf(const std::vector<TestPage>& pages) {
    return WriteRichPdf(pages, std::nullopt);
}

std::string MakeEncryptedPdf(const std::vector<TestPage>& pages, const std::string& openPassword) {
    return WriteRichPdf(pages, Encryption(openPassword, "owner"));
}

std::string BreakXrefAndPageTree(std::string pdf) {
    // The table's offset now leads to no table, and the page tree lists no pages.
    pdf.replace(pdf.rfind("xref\n0 "), 4, "xxxx");
    for (const char* entry : {"/Kids", "/Count"}) {
        // Only the first occurrence of each key is renamed, "/K" or "/C" becoming "/X" at equal
        // length so offsets stay right. A missing key makes replace throw std::out_of_range.
        pdf.replace(pdf.find(entry), 2, "/X");
    }
    return pdf;
}

std::vector<TestPage> MixedPages() {
    // At 110 dpi these give kMixedPageSizes: US Letter's 612 by 792 points becomes 935 by 1210
    // pixels, which the quarter turn swaps to 1210 by 935.
    return {
        {.width = 595,
         .height = 842,
         .content = DrawText("AA", 100, 72, 600) + DrawImage("Colour", 72, 72, 300, 300)},
        {.width = 612, .height = 792, .rotate = 90, .content = DrawImage("Grey", 72, 72, 400, 200)},
        {.width = 360, .height = 576, .content = DrawText("A", 72, 144, 288)},
        {.width = 595,
         .height = 842,
         .rotate = 270,
         .content = DrawImage("Colour", 72, 400, 300, 300) + DrawImage("Grey", 72, 72, 400, 200)},
    };
}

} // namespace testsupport
