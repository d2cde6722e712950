// Packets of the file connection (types 0 to 6) and the received-name rule.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/peer/codec/bytes.h"

namespace telvo::peer {

constexpr size_t kFileBlock = 2048;
// A data packet is its type byte and a full block.
constexpr size_t kMaxFilePacket = kFileBlock + 1;
constexpr size_t kMaxNick = 256;

enum FilePacketType : uint8_t {
    kFileStart = 0,
    kFileStartAnswer = 1,
    kFileInfo = 2,
    kFileResume = 3,
    kFileSkip = 4,
    kFileSpeed = 5,
    kFileData = 6,
};

struct FileStart {  // 0
    uint32_t fileCount = 0;
    uint32_t totalBytes = 0;
    uint32_t speed = 100;
    std::string nick;
};
struct FileStartAnswer {  // 1
    uint32_t speed = 100;
    std::string nick;
};
struct FileInfo {  // 2
    std::string name;
    uint32_t size = 0;
    uint32_t speed = 100;
};
struct FileResume {  // 3
    uint32_t offset = 0;
    uint32_t speed = 100;
};

Bytes encodeFileStart(const FileStart& packet);
Bytes encodeFileStartAnswer(const FileStartAnswer& packet);
Bytes encodeFileInfo(const FileInfo& packet);
Bytes encodeFileResume(const FileResume& packet);
Bytes encodeFileSkip(uint32_t fileNumber);
Bytes encodeFileSpeed(uint16_t speed);
// Type byte and data; the caller frames it.
Bytes encodeFileData(const uint8_t* data, size_t size);

// Each decoder takes the whole packet (type byte first) and is null when the
// type differs or a field does not fit.
std::optional<FileStart> decodeFileStart(const uint8_t* data, size_t size);
std::optional<FileStartAnswer> decodeFileStartAnswer(const uint8_t* data, size_t size);
std::optional<FileInfo> decodeFileInfo(const uint8_t* data, size_t size);
std::optional<FileResume> decodeFileResume(const uint8_t* data, size_t size);
std::optional<uint32_t> decodeFileSkip(const uint8_t* data, size_t size);
std::optional<uint16_t> decodeFileSpeed(const uint8_t* data, size_t size);

// The last component of a received name (after the last backslash, slash or
// colon); null when that is empty, "." or "..".
std::optional<std::string> receivedFileName(std::string_view name);

// The part of a file spec after its last backslash, slash or colon.
std::string fileSpecName(std::string_view fileSpec);

}  // namespace telvo::peer
