// Taking records out of the chain, the figures kept per country key, and
// the records found through the index by key.
#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "labrix/chain/chain.h"
#include "labrix/chain/chainindex.h"
#include "support/harness.h"

namespace {

class unstore_test : public chain_fixture {
 protected:
  // Stores a record with a key, a call and one line.
  static qsl* put(const std::string& cty, const std::string& call, const std::string& q1 = "") {
    qsl* r = newrec(4);
    EXPECT_NE(r, nullptr);
    std::strcpy(r->cty, cty.c_str());
    std::strcpy(r->call, call.c_str());
    std::strcpy(r->q1, q1.c_str());
    store(r);
    return r;
  }

  // The records between head and tail as "cty call", separator included,
  // checked against the links backwards.
  static std::vector<std::string> walk() {
    std::vector<std::string> out;
    const qsl* prev = head;
    for (const qsl* r = head->next; r != tail; prev = r, r = r->next) {
      EXPECT_EQ(r->last, prev);
      out.push_back(std::string(r->cty) + " " + r->call);
    }
    EXPECT_EQ(tail->last, prev);
    return out;
  }

  // The records as the index lists them, in the same form.
  static std::vector<std::string> indexed() {
    std::vector<std::string> out;
    chain_order order;
    qsl* batch[64];
    for (std::size_t n; (n = order.take(batch, 64)) > 0;)
      for (std::size_t i = 0; i < n; ++i) out.push_back(std::string(batch[i]->cty) + " " + batch[i]->call);
    return out;
  }
};

TEST_F(unstore_test, takes_out_one_record_and_leaves_the_others) {
  put("DL", "DL1A");
  qsl* b = put("DL", "DL1B");
  put("^ZS", "ZS1A");
  unstore(b);
  freerec(b);
  EXPECT_EQ(walk(), (std::vector<std::string>{"DL DL1A", "^ NO BUREAU!", "^ZS ZS1A"}));
  EXPECT_EQ(indexed(), walk());
  EXPECT_EQ(totrec, 2);
}

TEST_F(unstore_test, a_record_changed_is_sorted_anew) {
  qsl* a = put("DL", "DL1A");
  put("G", "G3X");
  unstore(a);
  std::strcpy(a->call, "ZS6Z");
  std::strcpy(a->cty, "^ZS");
  store(a);
  EXPECT_EQ(walk(), (std::vector<std::string>{"G G3X", "^ NO BUREAU!", "^ZS ZS6Z"}));
  EXPECT_EQ(totrec, 2);
}

// Of records with equal keys the one handed over goes, and a record
// stored again after equal ones stands after them.
TEST_F(unstore_test, equal_keys_keep_their_order) {
  qsl* r[5];
  for (int i = 0; i < 5; ++i) r[i] = put("DL", "DL1A", std::to_string(i));
  unstore(r[2]);
  store(r[2]);
  std::vector<std::string> tags;
  for (const qsl* q = head->next; q != sep; q = q->next) tags.push_back(q->q1);
  EXPECT_EQ(tags, (std::vector<std::string>{"0", "1", "3", "4", "2"}));
}

// Many records out and in again in random order, through leaves that
// empty and go: the links, the index and the counts agree throughout with
// a sorted model.
TEST_F(unstore_test, agrees_with_a_model_through_removals) {
  std::mt19937 rng(99);
  std::vector<qsl*> held;
  std::vector<std::string> model{"^ NO BUREAU!"};
  const char* ctys[] = {"DL", "G", "K", "^ZS", "^^^"};
  auto add = [&]() {
    std::string cty = ctys[rng() % 5];
    char call[12];
    std::snprintf(call, sizeof call, "C%06u", static_cast<unsigned>(rng() % 500000));
    held.push_back(put(cty, call));
    model.push_back(cty + " " + call);
  };
  for (int i = 0; i < 20000; ++i) add();
  for (int round = 0; round < 3; ++round) {
    std::shuffle(held.begin(), held.end(), rng);
    for (std::size_t i = 0; i < held.size() * 9 / 10; ++i) {
      model.erase(std::find(model.begin(), model.end(), std::string(held[i]->cty) + " " + held[i]->call));
      unstore(held[i]);
      freerec(held[i]);
    }
    held.erase(held.begin(), held.begin() + static_cast<long>(held.size() * 9 / 10));
    for (int i = 0; i < 5000; ++i) add();
    std::vector<std::string> sorted = model;
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ(walk(), sorted);
    ASSERT_EQ(indexed(), sorted);
    ASSERT_EQ(totrec, static_cast<int>(held.size()));
  }
  for (qsl* r : held) {
    unstore(r);
    freerec(r);
  }
  EXPECT_EQ(walk(), (std::vector<std::string>{"^ NO BUREAU!"}));
  EXPECT_EQ(totrec, 0);
  EXPECT_EQ(bureaus(), 0);
  EXPECT_EQ(nobureau().labels, 0);
  put("K", "K1A");
  EXPECT_EQ(walk(), (std::vector<std::string>{"K K1A", "^ NO BUREAU!"}));
}

TEST_F(unstore_test, figures_follow_stores_gathers_and_removals) {
  qsl* a = newrec(4);
  std::strcpy(a->cty, "DL");
  std::strcpy(a->call, "DL1A");
  std::strcpy(a->q1, "12 MAR 24 0815Z 14MHz 2xCW 599");
  std::strcpy(a->q2, "  13-MAR-24 0900");
  std::strcpy(a->q4, "      Tnx fer QSO");
  store(a);
  put("G", "G3X");
  put("^ZS", "ZS1A", "01 JAN 25");
  qsl* g = newrec(4);
  std::strcpy(g->cty, "DL");
  std::strcpy(g->call, "DL0AA");
  std::strcpy(g->q3, "7 APR");
  gather(g);
  settle();
  EXPECT_EQ(ctycount("DL").labels, 2);
  EXPECT_EQ(ctycount("DL").qsos, 3);
  EXPECT_EQ(ctycount("G").labels, 1);
  EXPECT_EQ(ctycount("G").qsos, 0);
  EXPECT_EQ(ctycount("JA").labels, 0);
  EXPECT_EQ(bureaus(), 2);
  EXPECT_EQ(nobureau().labels, 1);
  EXPECT_EQ(nobureau().qsos, 1);
  unstore(a);
  EXPECT_EQ(ctycount("DL").labels, 1);
  EXPECT_EQ(ctycount("DL").qsos, 1);
  std::strcpy(a->cty, "^ZS");
  store(a);
  EXPECT_EQ(nobureau().labels, 2);
  EXPECT_EQ(nobureau().qsos, 3);
  qsl* z = chain_from("G", "");
  unstore(z);
  freerec(z);
  EXPECT_EQ(bureaus(), 1);
}

TEST_F(unstore_test, records_found_by_key) {
  put("DL", "DL1A");
  put("DL", "DL5X");
  put("G", "G3X");
  put("^ZS", "ZS1A");
  EXPECT_STREQ(chain_from("DL", "DL1")->call, "DL1A");
  EXPECT_STREQ(chain_from("DL", "DL1A")->call, "DL1A");
  EXPECT_STREQ(chain_from("DL", "DL2")->call, "DL5X");
  EXPECT_STREQ(chain_from("DL", "DL9")->call, "G3X");
  EXPECT_EQ(chain_from("^ZS", "ZZ"), tail);
  EXPECT_STREQ(chain_past("DL")->call, "G3X");
  EXPECT_EQ(chain_past("G"), sep);
  EXPECT_EQ(chain_past("^ZS"), tail);
  EXPECT_STREQ(chain_past("A")->call, "DL1A");
}

TEST_F(unstore_test, qso_lines_begin_with_a_digit) {
  qsl r{};
  std::strcpy(r.q1, "12 MAR 24");
  std::strcpy(r.q2, "   7 APR");
  std::strcpy(r.q3, " ");
  std::strcpy(r.q4, "via DL1ABC");
  EXPECT_EQ(qsolines(&r), 2);
  std::memset(r.q4, ' ', sizeof r.q4);  // blanks to the end of the field, no NUL
  EXPECT_EQ(qsolines(&r), 2);
}

}  // namespace
