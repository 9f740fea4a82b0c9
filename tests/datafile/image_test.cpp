// The record image, the type check, loading and the names beside the data
// file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "datafile/dffix.h"
#include "datafile/mount.h"
#include "toolkit/colours.h"

namespace {

using image_test = df_test;

std::string field(const std::string& img, std::size_t off, std::size_t len) { return img.substr(off, len); }

// The bytes of a text field: the text, then zeros to the field's width.
std::string padded(const std::string& text, std::size_t width) { return text + std::string(width - text.size(), '\0'); }

TEST_F(image_test, image_holds_every_field_at_its_offset_with_zeros_behind_the_texts) {
  qsl* r = newrec(4);
  // The fill leaves nonzero bytes behind each short text, so an image made by copying whole fields
  // would fail the comparisons below.
  std::memset(r, 0xAA, sizeof *r);  // what was in memory before
  std::strcpy(r->call, "DL1ABC");
  std::strcpy(r->q1, "01 JAN 92 1200 14.025 CW 599");
  std::strcpy(r->q2, std::string(35, 'B').c_str());
  std::strcpy(r->q3, "");
  std::strcpy(r->q4, "      TNX QSO");
  std::strcpy(r->cty, "^ZS123");
  r->ck = qsl_mark;
  // The links hold a real address here, yet the eight link bytes of the image must be zero: an
  // address means nothing to a later run.
  r->last = r;
  r->next = r;
  unsigned char buf[recsize];
  recimage(r, buf);
  std::string img(reinterpret_cast<char*>(buf), recsize);
  EXPECT_EQ(field(img, 0, 12), padded("DL1ABC", 12));
  EXPECT_EQ(field(img, 12, 36), padded("01 JAN 92 1200 14.025 CW 599", 36));
  EXPECT_EQ(field(img, 48, 36), padded(std::string(35, 'B'), 36));
  EXPECT_EQ(field(img, 84, 36), std::string(36, '\0'));
  EXPECT_EQ(field(img, 120, 36), padded("      TNX QSO", 36));
  EXPECT_EQ(field(img, 156, 7), padded("^ZS123", 7));
  // The marker is 0x04D2, stored low byte first whatever the order in memory. It follows the texts
  // at 12 + 4 * 36 + 7 = 163, and the links after it end the record at 173 bytes.
  EXPECT_EQ(field(img, 163, 2), std::string("\xD2\x04", 2));
  EXPECT_EQ(field(img, 165, 8), std::string(8, '\0'));
  freerec(r);
}

// Every length of every text, from none to a full field without a zero,
// among bytes a careless word-wise copy would keep (after the zero, in the
// other fields, which have no zero at all, and in the links): each image
// field holds its text alone, within its field's last byte, zeros behind.
TEST_F(image_test, image_fields_hold_their_texts_alone_at_every_length) {
  qsl r;
  const struct {
    char* text;
    std::size_t width;
  } fields[] = {{r.call, sizeof r.call}, {r.q1, sizeof r.q1}, {r.q2, sizeof r.q2},
                {r.q3, sizeof r.q3},     {r.q4, sizeof r.q4}, {r.cty, sizeof r.cty}};
  // 0x01 and 0x80 are the values that can mislead a search for a zero byte done on whole words by
  // subtracting and masking, 0x01 through the borrow from a zero beside it. 0x41 is plain text and
  // 0xff has all bits set.
  for (int other : {0x01, 0x41, 0x80, 0xff}) {
    for (const auto& f : fields) {
      // The last length equals the width, so the field then has no zero at all and its last byte
      // must be dropped: 12 bytes in call give 11 in the image.
      for (std::size_t len = 0; len <= f.width; ++len) {
        std::memset(&r, other, sizeof r);
        // The values rise from 0x80, so a byte that is shifted or lost shows up in the comparison,
        // and with at most 36 of them none wraps round to zero.
        for (std::size_t i = 0; i < len; ++i) f.text[i] = static_cast<char>(0x80 + i);
        if (len < f.width) f.text[len] = '\0';
        r.ck = qsl_mark;
        // The expected image is built field by field. The field under test gives its text, cut to
        // width - 1; the others hold no zero, so they give width - 1 filler bytes and a closing
        // zero.
        std::string expect;
        for (const auto& g : fields)
          expect += padded(&g == &f ? std::string(f.text, std::min(len, f.width - 1))
                                    : std::string(g.width - 1, static_cast<char>(other)),
                           g.width);
        expect += std::string("\xD2\x04", 2) + std::string(8, '\0');
        unsigned char buf[recsize];
        recimage(&r, buf);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), recsize), expect)
            << "field " << &f - fields << ", text of " << len << ", bytes " << other << " around it";
      }
    }
  }
}

// The same lengths read back: each record field holds the text of its
// image field alone, within its last byte, zeros behind; the marker comes
// from the image, the links stay as they were.
TEST_F(image_test, record_fields_hold_their_texts_alone_at_every_length) {
  qsl r;
  const struct {
    std::size_t off;
    const char* text;
    std::size_t width;
  } fields[] = {{img_call, r.call, sizeof r.call}, {img_q1, r.q1, sizeof r.q1}, {img_q2, r.q2, sizeof r.q2},
                {img_q3, r.q3, sizeof r.q3},       {img_q4, r.q4, sizeof r.q4}, {img_cty, r.cty, sizeof r.cty}};
  for (int other : {0x01, 0x41, 0x80, 0xff}) {
    for (const auto& f : fields) {
      for (std::size_t len = 0; len <= f.width; ++len) {
        std::string img(recsize, static_cast<char>(other));
        for (std::size_t i = 0; i < len; ++i) img[f.off + i] = static_cast<char>(0x80 + i);
        if (len < f.width) img[f.off + len] = '\0';
        // A value other than the marker shows that imagerec passes on what the image holds and
        // leaves the judgement to its caller. Low byte first, 0x34 and 0x12 make 0x1234.
        img[img_ck] = '\x34';
        img[img_ck + 1] = '\x12';
        // 0x5a differs from the four filler values, so a byte of the record that imagerec failed
        // to write can be told from one it copied. The links take this pattern too and are
        // compared as values, not followed.
        std::memset(&r, 0x5a, sizeof r);
        qsl* const links = r.last;
        imagerec(reinterpret_cast<const unsigned char*>(img.data()), &r);
        std::string expect, got;
        for (const auto& g : fields) {
          expect += padded(img.substr(g.off, std::min(&g == &f ? len : g.width, g.width - 1)), g.width);
          // The full width is appended, not the text up to its zero, so stale bytes behind the
          // text are caught as well.
          got.append(g.text, g.width);
        }
        EXPECT_EQ(got, expect) << "field " << &f - fields << ", text of " << len << ", bytes " << other << " around it";
        EXPECT_EQ(r.ck, 0x1234);
        EXPECT_EQ(r.last, links);
        EXPECT_EQ(r.next, links);
      }
    }
  }
}

TEST_F(image_test, reading_an_image_keeps_every_text_within_its_field) {
  // No text in this image has a closing zero, so each one must be cut to leave room for it: 11 of
  // 12 bytes for call, 35 of 36 for q1 and q4, 6 of 7 for cty.
  std::string img(recsize, 'A');
  img[163] = '\xD2';
  img[164] = '\x04';
  qsl r{};
  imagerec(reinterpret_cast<const unsigned char*>(img.data()), &r);
  EXPECT_EQ(std::string(r.call), std::string(11, 'A'));
  EXPECT_EQ(std::string(r.q1), std::string(35, 'A'));
  EXPECT_EQ(std::string(r.q4), std::string(35, 'A'));
  EXPECT_EQ(std::string(r.cty), std::string(6, 'A'));
  EXPECT_EQ(r.ck, qsl_mark);
  // With the top bit set the marker is negative as a short. The bytes 0x01 and 0x80 must still
  // join to 0x8001, without the sign of one byte spilling into the other.
  img[163] = '\x01';
  img[164] = '\x80';
  imagerec(reinterpret_cast<const unsigned char*>(img.data()), &r);
  EXPECT_EQ(static_cast<unsigned short>(r.ck), 0x8001);
}

TEST_F(image_test, chain_with_both_groups_comes_back_in_the_same_order) {
  storecall("ZS6ABC", "zs one");
  storecall("DL1ABC", "dl first", "l2", "l3", "l4");
  storecall("K1XYZ", "k");
  storecall("DL1ABC", "dl second");
  storecall("3B8CF", "no bureau");
  storecall("ZS6ABC", "zs two");
  std::vector<std::string> before = chaindump();
  ASSERT_EQ(wtdata(), 0);
  std::string file = read_file("QSL.DAT");
  ASSERT_EQ(file.size(), 6 * recsize);
  EXPECT_EQ(file.substr(0, 6), std::string("DL1ABC"));
  EXPECT_EQ(file.substr(5 * recsize, 6), std::string("3B8CF\0", 6));  // "^^^" last
  EXPECT_EQ(file.find("NO BUREAU!"), std::string::npos);
  newrun();
  EXPECT_EQ(rddat("QSL.DAT", 0), 6);
  EXPECT_EQ(chaindump(), before);
  EXPECT_EQ(totrec, 6);
}

// A data file an earlier run saved, in its order of country key and call
// with the keys it gave (a managed card and guest calls without a
// bureau), loads into the order of the routing calls: each card under the
// bureau it travels to, by routing call and then by call.
TEST_F(image_test, a_file_of_an_earlier_run_loads_in_the_routing_order) {
  auto old = [](const char* call, const char* q4, const char* cty) {
    std::string img = image(call);
    img.replace(img_q4, std::strlen(q4), q4);
    img.replace(img_cty, std::strlen(cty), cty);
    return img;
  };
  write_file("QSL.DAT", old("DL1ABC", "", "DL") + old("DL2ABC", "", "DL") + old("K1XYZ", "", "K") +
                            old("ZS6ABC", "           via DL2ABC", "^ZS") + old("3B8CF", "  via K1XYZ direct", "^^^") +
                            old("EA8/DL1ABC", "", "^^^") + old("W9ABC/MM", "", "^^^"));
  EXPECT_EQ(rddat("QSL.DAT", 0), 7);
  std::vector<std::string> got;
  for (const qsl* r = head->next; r != tail; r = r->next)
    if (r != sep) got.push_back(std::string(r->call) + "|" + r->cty);
  EXPECT_EQ(got, (std::vector<std::string>{"DL1ABC|DL", "EA8/DL1ABC|DL", "DL2ABC|DL", "ZS6ABC|DL", "K1XYZ|K",
                                           "W9ABC/MM|K", "3B8CF|^^^"}));
  ASSERT_EQ(wtdata(), 0);
  EXPECT_EQ(read_file("QSL.DAT"), chainimages());
}

TEST_F(image_test, loading_finds_the_country_anew_and_ignores_links) {
  std::string img = image("ZS6ABC");
  // The image claims DL for a ZS call. Loading must look the country up from the call, or the
  // record would land in the group with bureaus; the dump shows ^ZS and the record behind DA0XYZ.
  img.replace(img_cty, 3, std::string("DL\0", 3));  // a stale key
  img.replace(img_last, 8, "\xff\xff\xff\xff\x01\x02\x03\x04");
  write_file("QSL.DAT", img + image("DA0XYZ"));
  EXPECT_EQ(rddat("QSL.DAT", 0), 2);
  EXPECT_EQ(chaindump(), (std::vector<std::string>{"DA0XYZ|||||DL", "ZS6ABC|||||^ZS"}));
}

TEST_F(image_test, whole_records_load_and_a_part_record_at_the_end_is_reported) {
  struct row {
    int n, k;
  };
  // Records are read in blocks of 64: whole blocks, one more, and parts after them.
  for (row c :
       {row{0, 0}, row{3, 0}, row{0, 100}, row{1, 1}, row{3, 172}, row{64, 0}, row{64, 1}, row{65, 0}, row{128, 172}}) {
    SCOPED_TRACE(testing::Message() << c.n << " records + " << c.k << " bytes");
    newrun();
    std::string bytes;
    for (int i = 0; i < c.n; ++i) bytes += image("DL" + std::to_string(i));
    bytes += std::string(static_cast<std::size_t>(c.k), 'x');
    write_file("QSL.DAT", bytes);
    if (c.k) keys.type(" ");
    keys.bells = 0;
    EXPECT_EQ(rddat("QSL.DAT", 0), c.n);
    EXPECT_EQ(totrec, c.n);
    EXPECT_EQ(keys.left(), 0u);
    EXPECT_EQ(keys.bells, c.k ? 1 : 0);
  }
}

TEST_F(image_test, records_without_the_marker_are_refused_and_the_rest_kept) {
  write_file("QSL.DAT", image("DL1A") + image("DL2B", 999) + image("K1C") + image("ZZ", 0) + "part");
  keys.type(" ");
  // The result -1 stands for a call that came back without ending the program: damage is reported,
  // but the good records stay loaded. Three faults in the file ring the bell once.
  EXPECT_EQ(exit_code_of([] { rddat("QSL.DAT", 0); }), -1);
  EXPECT_EQ(calls(), (std::vector<std::string>{"DL1A", "K1C"}));
  EXPECT_EQ(totrec, 2);
  EXPECT_EQ(keys.bells, 1);

  newrun();
  keys.script.clear();  // stop at the report to read it
  EXPECT_THROW(rddat("QSL.DAT", 0), keys_exhausted);
  EXPECT_EQ(trimmed(10), "WARNING - THE DATA FILE IS DAMAGED!");
  EXPECT_EQ(trimmed(11), "Records loaded: 2   Records refused: 2");
  EXPECT_EQ(trimmed(12), "Its last record is incomplete and was dropped.");
  EXPECT_EQ(trimmed(14), "Press any key to continue.");
  EXPECT_EQ(cell_attr(10, 10), sclr.eb << 4 | sclr.et);
}

// A large file is read in slices and has its records filled on threads
// beside the reading: the same calls in the same order, their countries
// looked up, the refused ones counted and the part-record at the end
// reported, also after a journal's header.
TEST_F(image_test, a_large_file_loads_as_a_small_one_would) {
  constexpr int n = 40000;
  const char* lead[] = {"DL", "K", "ZS", "W", "XX"};
  std::string bytes;
  std::vector<std::string> want_dl, want_k, want_zs, want_none;
  for (int i = 0; i < n; ++i) {
    // The numbers fall as i rises, so the file is not in the order of the chain and the load has
    // to sort. No call occurs twice, which leaves one right order.
    std::string call = lead[i % 5] + std::to_string(n - i);
    // 997 shares no factor with 5, so the refused records are spread over all five prefixes. They
    // are i = 0, 997 and so on up to 39880, 41 in all.
    bool refused = i % 997 == 0;
    bytes += image(call, refused ? 0 : qsl_mark);
    if (refused) continue;
    (i % 5 == 0 ? want_dl : i % 5 == 1 || i % 5 == 3 ? want_k : i % 5 == 2 ? want_zs : want_none).push_back(call);
  }
  bytes += "part";
  std::vector<std::string> want;
  // The groups follow the order of the chain: DL, then K with the W calls sorted among them, then
  // ZS, which has a country but no bureau, and last the calls without a country.
  for (auto* group : {&want_dl, &want_k, &want_zs, &want_none}) {
    std::sort(group->begin(), group->end());
    want.insert(want.end(), group->begin(), group->end());
  }
  // Rounded up, because i = 0 is refused too: (40000 + 996) / 997 = 41, which leaves 39959 loaded.
  int refused = (n + 996) / 997;
  for (const std::string& header : {std::string(), jnlheader("OLD.DAT")}) {
    SCOPED_TRACE(header.empty() ? "data file" : "journal");
    newrun();
    write_file("QSL.DAT", header + bytes);
    keys.script.clear();
    EXPECT_THROW(rddat("QSL.DAT", 0), keys_exhausted);
    EXPECT_EQ(trimmed(11),
              "Records loaded: " + std::to_string(n - refused) + "   Records refused: " + std::to_string(refused));
    EXPECT_EQ(trimmed(12), "Its last record is incomplete and was dropped.");
    EXPECT_EQ(totrec, n - refused);
    EXPECT_EQ(calls(), want);
    std::vector<std::string> dump = chaindump();
    EXPECT_EQ(dump.front(), want_dl.front() + "|||||DL");
    EXPECT_EQ(dump.back(), want_none.back() + "|||||^^^");
  }
}

TEST_F(image_test, import_that_runs_out_of_memory_keeps_what_was_loaded) {
  std::string bytes;
  for (int i = 0; i < 20; ++i) bytes += image("DL" + std::to_string(i));
  write_file("IMP.DAT", bytes);
  std::size_t used = chain_memused();
  storecall("K1ONE");
  // The cost of a record is measured by storing one, so the limits below follow the chain's own
  // accounting and need no change when a record grows.
  std::size_t per = chain_memused() - used;
  chain_memlimit(chain_memused() + 5 * per + 4096);  // room for five more
  keys.script.clear();
  EXPECT_THROW(rddat("IMP.DAT", 1), keys_exhausted);
  EXPECT_EQ(trimmed(11), "Insufficient memory for this many calls!");
  EXPECT_EQ(trimmed(13), "Press any key to continue.");
  EXPECT_EQ(cell_attr(10, 11), sclr.eb << 4 | sclr.et);
  EXPECT_EQ(cell_attr(9, 11), sclr.bk << 4 | sclr.tx);
  // K1ONE and the five that found room. An import that fills the memory is not undone.
  EXPECT_EQ(totrec, 6);

  // The limit counts from what is in use now, so it must be set again to make room for five more.
  // The import starts at the top of the file, and its calls are stored a second time beside the
  // first ones.
  chain_memlimit(chain_memused() + 5 * per + 4096);
  keys.type(" ");
  EXPECT_EQ(rddat("IMP.DAT", 1), 5);
  EXPECT_EQ(totrec, 11);

  // The second argument of 0 marks the load at start-up, where a data file that fits in part ends
  // the program. With 1, as above, the same shortage gives a message and a count.
  chain_memlimit(chain_memused() + 2 * per + 3072);  // at start-up: fatal
  EXPECT_EQ(exit_code_of([] { rddat("IMP.DAT", 0); }), 255);
  EXPECT_EQ(trimmed(8), "Insufficient memory to hold this many records!");
  chain_memlimit(0);
}

// Memory runs out among refused records where a record for each image,
// refused ones given back, would have run out: at the first image, good
// or refused, that finds no room beyond the good records before it.
TEST_F(image_test, memory_runs_out_among_refused_records_where_it_always_did) {
  struct {
    const char* images;  // G a good record, R a refused one
    int room;            // records that fit
  } cases[] = {{"GGRRG", 2}, {"GGRRG", 3}, {"RRGG", 0}, {"GRR", 1}, {"GRR", 2}, {"RRR", 0}, {"RGRGRG", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.images << " room " << c.room);
    std::string bytes;
    int loaded = 0, refused = 0;
    bool full = false;
    for (const char* p = c.images; *p; ++p) {
      bytes += image("DL" + std::to_string(p - c.images), *p == 'G' ? qsl_mark : 0);
      // This is the rule in small: an image needs room for one record beyond the good ones so far,
      // even if it is refused. GGRRG with room 2 stops at the first R with nothing refused; with
      // room 3 both R pass and the last G still fits.
      if (full || loaded + 1 > c.room) {
        full = true;
        continue;
      }
      (*p == 'G' ? loaded : refused) += 1;
    }
    write_file("IMP.DAT", bytes);
    newrun();
    std::size_t used = chain_memused();
    storecall("K1ONE");
    std::size_t per = chain_memused() - used;
    chain_memlimit(chain_memused() + static_cast<std::size_t>(c.room) * per + 4096);
    keys.script.clear();
    // The message about memory comes first and takes this key. The report of refused records then
    // finds the script empty and throws, which keeps its text on the screen.
    if (full) keys.type(" ");
    if (refused > 0) {
      EXPECT_THROW(rddat("IMP.DAT", 1), keys_exhausted);  // stopped at the report to read it
      EXPECT_EQ(trimmed(11),
                "Records loaded: " + std::to_string(loaded) + "   Records refused: " + std::to_string(refused));
    } else {
      EXPECT_EQ(rddat("IMP.DAT", 1), loaded);
    }
    EXPECT_EQ(totrec, loaded + 1);
    chain_memlimit(0);
  }
}

TEST_F(image_test, read_error_is_reported_with_its_reason) {
  keys.script.clear();                                       // stop at the report to read it
  // On Linux this file opens, but address 0 is not mapped, so the first read fails. That gives a
  // read error without a broken disk.
  EXPECT_THROW(rddat("/proc/self/mem", 1), keys_exhausted);  // EIO from offset 0
  EXPECT_EQ(trimmed(10), "WARNING - THE DATA FILE IS DAMAGED!");
  EXPECT_EQ(trimmed(11), "Records loaded: 0   Records refused: 0");
  EXPECT_EQ(trimmed(12), "Reading stopped: Input/output error");
}

TEST_F(image_test, missing_file_to_load_is_fatal) {
  EXPECT_EQ(exit_code_of([] { rddat("NONE.DAT", 0); }), 255);
  EXPECT_EQ(trimmed(8), "ERROR  opening data file in function RDDAT");
}

TEST_F(image_test, type_check_looks_at_the_first_records_marker) {
  struct row {
    const char* what;
    std::string bytes;
    int expect;
  };
  // Nothing but the marker is right in this record, so the check cannot depend on the texts. The
  // short row stops one byte before a full record and is refused although its marker is complete.
  std::string any(recsize, '\x5A');
  any[163] = '\xD2';
  any[164] = '\x04';
  const row rows[] = {
      {"empty", "", 0},
      {"short", image("DL1A").substr(0, 172), 0},
      {"wrong marker", image("DL1A", 4321), 0},
      {"big-endian marker", image("DL1A", static_cast<short>(0xD204)), 0},
      {"one record", image("DL1A"), 1},
      {"anything with the marker", any, 1},
      {"marker then junk", image("DL1A") + "junk", 1},
      {"junk first", image("DL1A", 7) + image("DL2B"), 0},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.what);
    write_file("T.DAT", c.bytes);
    EXPECT_EQ(ckftype("T.DAT"), c.expect);
  }
  EXPECT_EQ(ckftype("MISSING.DAT"), 0);
}

TEST_F(image_test, read_only_data_file_passes_the_type_check) {
  tmpmount ro(dir.file("ro"), "size=64k");
  if (!ro.mounted()) GTEST_SKIP() << "cannot mount a tmpfs";
  // The file has to be written before the mount turns read-only. After that an open for writing
  // would fail, so the type check and the load must get by with reading.
  write_file(dir.file("ro/QSL.DAT"), image("DL1A") + image("K1B"));
  if (!ro.readonly()) GTEST_SKIP() << "cannot make the tmpfs read-only";
  EXPECT_EQ(ckftype("ro/QSL.DAT"), 1);
  EXPECT_EQ(rddat("ro/QSL.DAT", 1), 2);
}

TEST(sidename, backup_and_journal_names_cut_the_file_name_at_its_first_dot) {
  struct row {
    const char* name;
    const char* ext;
    const char* expect;
  };
  // Dots in directory names do not count, so HAM.V2 and x.y stay whole while LOG.OLD.DAT is cut to
  // LOG. If the result would be the name itself, in either case of letters, the ending is added to
  // the full name, as in QSL.BAK.BAK; otherwise the backup would overwrite its own source.
  const row rows[] = {
      {"QSL.DAT", ".BAK", "QSL.BAK"},     {"A:LOG.DAT", ".BAK", "A:LOG.BAK"},
      {"MYLOG", ".BAK", "MYLOG.BAK"},     {"C:\\HAM.V2\\QSL.DAT", ".BAK", "C:\\HAM.V2\\QSL.BAK"},
      {"./qsl.dat", ".BAK", "./qsl.BAK"}, {"/home/x.y/LOG.OLD.DAT", ".BAK", "/home/x.y/LOG.BAK"},
      {"C:QSL", ".BAK", "C:QSL.BAK"},     {"QSL.BAK", ".BAK", "QSL.BAK.BAK"},  // never the data file itself
      {"qsl.bak", ".BAK", "qsl.bak.BAK"}, {"QSL.DAT", ".JNL", "QSL.JNL"},
      {"QSL.JNL", ".JN1", "QSL.JN1"},
  };
  for (const row& c : rows) {
    char out[sidename_room];
    sidename(c.name, c.ext, out);
    EXPECT_STREQ(out, c.expect) << c.name;
  }
  char out[sidename_room];
  // With no dot to cut at, the ending is added to all 80 letters. The result of 84 and its closing
  // zero must fit in sidename_room.
  std::string longname(80, 'A');
  sidename(longname.c_str(), ".BAK", out);
  EXPECT_EQ(std::string(out), longname + ".BAK");
}

}  // namespace
