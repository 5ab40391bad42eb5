// The launcher's file work: the private folders, checking an unpacked runtime against its
// manifest, unpacking it, and removing folders without following links.
//
// Every folder is reached through descriptors opened without following a final symbolic
// link, and belongs to the user: nothing another local user made or can write is trusted.
#pragma once

#include "portable/runtime_format.h"

#include <string>
#include <vector>

namespace folivo::portable {

// Opens path as a folder of this user's, creating it (and its missing parents) 0700, and
// closing it to others (0700) when it is the user's but open. -1 with why set when it cannot
// be made, is a link, or belongs to someone else.
int OpenPrivateFolder(const std::string& path, std::string& why);

// True when the folder name under parentFd is the user's, closed to others, and holds every
// file of the manifest as a regular file of the user's, of its size, mode and SHA-256.
// Checks the files on several threads.
bool VerifyRuntime(int parentFd, const std::string& name, const std::vector<TRuntimeFile>& files);

enum class TUnpackStatus { Ok, Damaged, Refused };
struct TUnpackResult {
    TUnpackStatus Status = TUnpackStatus::Ok;
    std::string Why;
};

// Unpacks the blob at blobOffset of the program file into parentFd/name: into a temporary
// folder first, each file checked against the manifest, then renamed into place. Damaged:
// the blob does not decompress or a file does not match (nothing is left behind). Refused:
// the file system would not take it (why says what).
TUnpackResult UnpackRuntime(int programFd, uint64_t blobOffset, const TRuntimeHeader& header,
                            const std::vector<TRuntimeFile>& files, int parentFd,
                            const std::string& name);

// Marks the runtime folder name as used now, and removes the other runtimes under parentFd
// (those of programs exported by other versions) and unfinished unpackings that were not
// used for maxAgeDays days.
void PruneRuntimes(int parentFd, const std::string& name, int maxAgeDays);

// Removes name under parentFd and everything in it; links are removed, never followed.
void RemoveTree(int parentFd, const std::string& name);

// A new private folder under $TMPDIR (or /tmp): its path, or empty with why set.
std::string MakeTemporaryFolder(std::string& why);
// Removes a folder made by MakeTemporaryFolder.
void RemoveFolder(const std::string& path);

} // namespace folivo::portable
