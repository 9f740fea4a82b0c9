// File names as the operator types them, mapped to the Linux file system.
// Every file operation of the program goes through here.
//
//  - A POSIX path works as typed.
//  - DOS-style names work too: backslashes are separators, and a leading
//    drive letter and colon ("A:LOG.DAT", "c:\ham\qsl.dat") stands for the
//    directory that the environment variable LBXDRIVE_<letter> names
//    (LBXDRIVE_A, ...).  A letter without such a variable is a drive the
//    system cannot query: nothing opens there and it has no free space.
//    "C:LOG.DAT" is LOG.DAT in that directory, "C:\X\Y" is X/Y under it.
//  - Each part of the name that does not exist as typed finds an existing
//    file or directory whose name differs only in case (exact match first;
//    of several, the first in byte order).  A last part that matches
//    nothing (a file about to be made) stays as typed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// The Linux path for a typed name; none for a drive without a mapping.
std::optional<std::string> host_path(const char* typed);

// A stdio stream closed when dropped; close_file closes it at once and
// tells the error of the close (0 when none).
struct file_closer {
  void operator()(std::FILE* f) const;
};
using file_ptr = std::unique_ptr<std::FILE, file_closer>;
// Closes f now; 0, or the errno of the close.
int close_file(file_ptr& f);

// fopen through the mapping (modes as fopen; "t" is dropped).  A directory
// does not open; a drive without a mapping fails with errno ENODEV.
std::FILE* open_file(const char* typed, const char* mode);
int remove_file(const char* typed);                 // 0 on success
int rename_file(const char* from, const char* to);  // 0 on success

// What a typed name is on the disk, links followed: nothing (missing,
// with a drive without a mapping), a regular file, a directory, anything
// else (a FIFO, a device, a socket), or unknown (err says why: no access
// to a directory on the way, say).  Found without opening the file, so a
// FIFO never blocks.
enum class file_kind { missing, regular, directory, other, unknown };
// What a typed name is, as above.
file_kind kind_of(const char* typed, int* err);
// The same for a Linux path; size, when given, gets a regular file's size.
file_kind path_kind(const std::string& path, long long* size, int* err);
// True when two Linux paths lead to one file: the same file where both
// exist (links and hard links count), else the same place once links and
// "." and ".." are resolved.
bool same_file(const std::string& a, const std::string& b);
// True when this process may make files in the directory that holds the
// Linux path (it is there, not read-only, not immutable, and ours to write).
bool dir_writable(const std::string& path);
// What tells one version of a file from the next: its size and the time
// it was last written, to the nanosecond.  A file put in place by a rename
// keeps both.
struct file_stamp {
  std::uint64_t size = 0;
  std::int64_t sec = 0;
  std::int64_t nsec = 0;
  bool operator==(const file_stamp&) const = default;
};
// The stamp of the file at a Linux path (links followed); none when it
// cannot be had.
std::optional<file_stamp> stamp_of(const std::string& path);
// True when the files at two Linux paths hold the same bytes (both read
// to their ends); false also when either cannot be read.
bool same_bytes(const std::string& a, const std::string& b);
// True when the file at path begins with every byte of the file at head
// (or is the same); false also when either cannot be read.
bool begins_with(const std::string& path, const std::string& head);
// Cuts the file at path to size bytes; 0 or the error number.
int cut_file(const std::string& path, long long size);
// Gets what was written to f onto the disk (after fflush); 0 or the error
// number.
int sync_file(std::FILE* f);
// Starts writing to the disk what the file behind f holds of its n bytes
// from byte at (bytes still in the stream's buffer are not there yet),
// without waiting: a sync after it has less left to wait for.  A hint
// alone: where it fails, the sync tells what went wrong.
void start_sync(std::FILE* f, std::uint64_t at, std::uint64_t n);

// The file a Linux path names after every symbolic link of its last part
// is followed (the path itself when it is no link); a link's relative
// target counts from the link's directory.
std::string link_target(const std::string& path);

// Writes pieces of bytes one after another to the file behind f, after
// what the stream holds, in as few calls as the system takes: a file
// system does work for every write besides the bytes.  0, or the error
// number of the write that failed (what went before it stays written).
int write_pieces(std::FILE* f, std::span<const std::string_view> pieces);

// The size in bytes of the open file behind a stream; 0 when it has none.
std::uint64_t stream_size(std::FILE* f);
// Reads up to n bytes of the file behind f, from byte at, into buf, without
// moving the stream: threads may read one file at once.  The count read is
// short only at the end of the file or at a read error, whose number goes
// to err (else 0).
std::size_t read_at(std::FILE* f, void* buf, std::size_t n, std::uint64_t at, int& err);

// Free bytes for an unprivileged user on the file system that holds the
// named file (or its directory), saturating at 2^64 - 1; 0 when it cannot
// be queried.
std::uint64_t free_bytes(const char* typed);
// blocks x size in bytes, saturating at 2^64 - 1.
std::uint64_t saturate_bytes(std::uint64_t blocks, std::uint64_t size);
