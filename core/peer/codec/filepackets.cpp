/*
 * Builds and parses the packets of a file transfer, which are told apart by their first byte. An
 * encoder writes that type byte and then the fields in wire order; its decoder checks the type,
 * reads the same order and tests the reader once at the end, so a truncated packet gives null and
 * not half-filled fields. File data is only encoded here. The name helpers share one rule for
 * where the last component of a path begins.
 */
#include "core/peer/codec/filepackets.h"

namespace telvo::peer {

namespace {

bool startsAs(Reader& in, uint8_t type) {
    // An empty packet also reads as 0, the value of kFileStart, so ok() is needed to tell the two
    // apart.
    return in.u8() == type && in.ok();
}

// Gives the index after the last separator, or 0 without one: 4 for dir/a.txt. A name ending in a
// separator gives its full size, which substr() accepts and turns into an empty result.
size_t lastSeparator(std::string_view name) {
    size_t at = name.find_last_of("\\/:");
    return at == std::string_view::npos ? 0 : at + 1;
}

}  // namespace

Bytes encodeFileStart(const FileStart& packet) {
    Bytes out;
    Writer(out)
        .u8(kFileStart)
        .u32(0)
        .u32(packet.fileCount)
        .u32(packet.totalBytes)
        .u32(packet.speed)
        .lengthText(packet.nick);
    return out;
}

Bytes encodeFileStartAnswer(const FileStartAnswer& packet) {
    Bytes out;
    Writer(out).u8(kFileStartAnswer).u32(packet.speed).lengthText(packet.nick);
    return out;
}

Bytes encodeFileInfo(const FileInfo& packet) {
    Bytes out;
    Writer(out)
        .u8(kFileInfo)
        .u8(0)
        .lengthText(packet.name)
        .lengthText("")
        .u32(packet.size)
        .u32(0)
        .u32(packet.speed);
    return out;
}

Bytes encodeFileResume(const FileResume& packet) {
    Bytes out;
    Writer(out).u8(kFileResume).u32(packet.offset).u32(0).u32(packet.speed);
    return out;
}

Bytes encodeFileSkip(uint32_t fileNumber) {
    Bytes out;
    Writer(out).u8(kFileSkip).u32(fileNumber);
    return out;
}

Bytes encodeFileSpeed(uint16_t speed) {
    Bytes out;
    Writer(out).u8(kFileSpeed).u16(speed);
    return out;
}

Bytes encodeFileData(const uint8_t* data, size_t size) {
    Bytes out;
    // One extra byte for the type: a full block of 2048 makes 2049, which is kMaxFilePacket.
    out.reserve(size + 1);
    Writer(out).u8(kFileData).bytes(data, size);
    return out;
}

std::optional<FileStart> decodeFileStart(const uint8_t* data, size_t size) {
    Reader in(data, size);
    if (!startsAs(in, kFileStart))
        return std::nullopt;
    FileStart packet;
    in.u32();
    packet.fileCount = in.u32();
    packet.totalBytes = in.u32();
    packet.speed = in.u32();
    // The limit counts the NUL, so a nick has at most 255 bytes before it; a larger declared
    // length rejects the whole packet.
    packet.nick = in.lengthText(kMaxNick);
    if (!in.ok())
        return std::nullopt;
    return packet;
}

std::optional<FileStartAnswer> decodeFileStartAnswer(const uint8_t* data, size_t size) {
    Reader in(data, size);
    if (!startsAs(in, kFileStartAnswer))
        return std::nullopt;
    FileStartAnswer packet;
    packet.speed = in.u32();
    packet.nick = in.lengthText(kMaxNick);
    if (!in.ok())
        return std::nullopt;
    return packet;
}

std::optional<FileInfo> decodeFileInfo(const uint8_t* data, size_t size) {
    Reader in(data, size);
    if (!startsAs(in, kFileInfo))
        return std::nullopt;
    FileInfo packet;
    in.u8();
    packet.name = in.lengthText(kMaxFilePacket);
    // The second text is dropped, but it must be read because its length decides where the size
    // begins.
    in.lengthText(kMaxFilePacket);
    packet.size = in.u32();
    in.u32();
    packet.speed = in.u32();
    if (!in.ok())
        return std::nullopt;
    return packet;
}

std::optional<FileResume> decodeFileResume(const uint8_t* data, size_t size) {
    Reader in(data, size);
    if (!startsAs(in, kFileResume))
        return std::nullopt;
    FileResume packet;
    packet.offset = in.u32();
    // Steps over the word the encoder writes as zero between offset and speed.
    in.u32();
    packet.speed = in.u32();
    if (!in.ok())
        return std::nullopt;
    return packet;
}

std::optional<uint32_t> decodeFileSkip(const uint8_t* data, size_t size) {
    Reader in(data, size);
    if (!startsAs(in, kFileSkip))
        return std::nullopt;
    uint32_t number = in.u32();
    // A missing field also reads as 0; this check keeps it apart from a real file number 0.
    if (!in.ok())
        return std::nullopt;
    return number;
}

std::optional<uint16_t> decodeFileSpeed(const uint8_t* data, size_t size) {
    Reader in(data, size);
    if (!startsAs(in, kFileSpeed))
        return std::nullopt;
    // Two bytes here, while the speed in the other packets takes four.
    uint16_t speed = in.u16();
    if (!in.ok())
        return std::nullopt;
    return speed;
}

std::optional<std::string> receivedFileName(std::string_view name) {
    std::string_view last = name.substr(lastSeparator(name));
    // Checked after the cut, so a/.. is refused for its last component and dir/ for having none.
    if (last.empty() || last == "." || last == "..")
        return std::nullopt;
    return std::string(last);
}

std::string fileSpecName(std::string_view fileSpec) {
    // Unlike receivedFileName(), this may return an empty string or a dot name.
    return std::string(fileSpec.substr(lastSeparator(fileSpec)));
}

}  // namespace telvo::peer
