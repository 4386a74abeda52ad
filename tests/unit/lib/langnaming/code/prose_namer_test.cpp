/*
 * Covers naming of plain text, from the whole decision down to the key phrases it falls back on.
 * name_from_prose returns a name with a kind, and the first tests check how e-mails and prompts
 * are recognised and what is cut from them. The later ones go a layer deeper: licence lines are
 * filtered out, extract_keywords picks one phrase, and extract_keyphrases is driven directly with
 * its own vocabulary and settings.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "extractors.h"
#include "keyphrases.h"
#include "keywords.h"
#include "unit/lib/langnaming/naming_cases.h"

using namespace vornalith::langnaming;

namespace {

// The input is an owning string because some rows are joined at run time. A row whose name is
// std::nullopt expects no result at all, and its kind is then not compared.
struct ProseCase {
    std::string input;
    std::optional<std::string> name;
    NameSuffixKind kind = NameSuffixKind::None;
};

void expect_prose(const std::vector<ProseCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "input: " << c.input);
        auto got = name_from_prose(c.input);
        if (!c.name) {
            // The streamed got->first is evaluated just when the check fails, which is when got
            // holds a value, so an empty optional is not read here.
            EXPECT_FALSE(got.has_value()) << got->first;
            continue;
        }
        EXPECT_TRUE(got.has_value());
        // EXPECT_TRUE records a failure but does not leave the function, so this check keeps the
        // next lines from reading an empty optional.
        if (!got) continue;
        EXPECT_EQ(got->first, *c.name);
        EXPECT_EQ(got->second, c.kind);
    }
}

}  // namespace

// Reply prefixes are stripped before the [EXT] tag and not again after it: Re: Fwd: [EXT]
// Quarterly numbers is cut down fully, while [EXT] Re: Budget keeps its Re:. An empty subject
// sends the search to the body, where greetings are skipped and a later Subject line is not used.
// Names stop at 80 bytes without splitting a character: after 79 letters the two-byte é would end
// at byte 81, so it is dropped whole.
TEST(ProseNamer, ReadsEmailsBySubjectThenFirstBodyLine) {
    using K = NameSuffixKind;
    expect_prose({
        {"  \n \n", std::nullopt},
        {"Subject: Re: Fwd: [EXT] Quarterly numbers\nFrom: Sales\n\nHi Tom,\n", "Quarterly numbers", K::Email},
        {"Subject: RE:RE: x\nTo: Support\n", "x", K::Email},
        {"Subject: [EXT] Re: Budget\nTo: Support\n", "Re: Budget", K::Email},
        {"From: Sales\nTo: Support\n\nThe shipment left today.\n", "The shipment left today.", K::Email},
        {"Subject:\nFrom: Sales\nDear Ann,\nInvoice attached\nSubject: Later\n", "Invoice attached", K::Email},
        {"\nDear Ann,\nThe report is ready.\nLet me know what you think.\n", "The report is ready.", K::Email},
        {"From: Sales\nTo: Support\n" + std::string(200, 'a') + "\n", std::string(80, 'a'), K::Email},
        {"From: Sales\nTo: Support\n" + std::string(79, 'a') + "\xC3\xA9" + "tail\n", std::string(79, 'a'), K::Email},
    });
    // One header line and no greeting is no e-mail; a greeting on line 4 does not count.
    EXPECT_NE(name_from_prose("From: Sales\nThe shipment left today.\n")->second, NameSuffixKind::Email);
    EXPECT_NE(name_from_prose("one\ntwo\nthree\nHi Ann,\nLet me know.\n")->second, NameSuffixKind::Email);
    // Nothing but headers and greetings: the keyword fallback names it, without the e-mail kind.
    auto only_headers = name_from_prose("From: Sales Team\nTo: Support Desk\nHi Ann,\n");
    // ASSERT_TRUE leaves the test on failure, so the line below does not read an empty optional.
    ASSERT_TRUE(only_headers);
    EXPECT_EQ(only_headers->second, NameSuffixKind::None);
}

// The role ends at the full stop, and its article is dropped. A task can be joined to it: the
// travel planner row adds Create itinerary for Rome, without an and cut at the comma. A long task
// line stops after six words, as in Write function that parses dates from. That row counts as a
// prompt because of what surrounds the task; the check further down shows the line alone is not
// enough.
TEST(ProseNamer, ReadsPromptsByRoleAndTask) {
    using K = NameSuffixKind;
    expect_prose({
        {"You are a helpful assistant.", "helpful assistant", K::Prompt},
        {"You are an expert copy editor. Review the text below.", "expert copy editor", K::Prompt},
        {"Act as a travel planner. Create an itinerary for Rome, 3 days.\n1. Day one\n2. Day two\n3. Day three\n",
         "travel planner Create itinerary for Rome", K::Prompt},
        {"Summarize {{document}} for the weekly digest", "Summarize {{document}} for the weekly digest", K::Prompt},
        {"Please help.\nWrite a function that parses dates from log files quickly\nRespond in JSON\n- a\n- b\n- c\n",
         "Write function that parses dates from", K::Prompt},
    });
    // The same task line alone scores only 2 and is named by its key phrase.
    EXPECT_EQ(name_from_prose("Write a function that parses dates from log files quickly")->second, K::None);
    // A first line that is empty gets neither the role points nor a role.
    EXPECT_EQ(name_from_prose("\nYou are a helpful assistant.")->second, K::None);
}

TEST(ProseExtractor, DropsTheKind) {
    EXPECT_EQ(prose_extractor("You are a helpful assistant."), "helpful assistant");
    EXPECT_EQ(prose_extractor(""), std::nullopt);
}

TEST(KeywordNaming, LicenceLinesAreLeftOut) {
    EXPECT_FALSE(is_not_license_line("  COPYRIGHT 2024 Acme"));
    EXPECT_FALSE(is_not_license_line("copyrighted material"));
    EXPECT_FALSE(is_not_license_line("SPDX-License-Identifier: MIT"));
    EXPECT_FALSE(is_not_license_line("All rights reserved."));
    EXPECT_FALSE(is_not_license_line("Licensed under the Apache License"));
    EXPECT_FALSE(is_not_license_line("# License: MIT"));
    EXPECT_TRUE(is_not_license_line("# Usage"));
    EXPECT_TRUE(is_not_license_line("License terms follow"));
    EXPECT_TRUE(is_not_license_line("   "));

    EXPECT_EQ(extract_keywords("Copyright 2024 Acme\nspdx-license-identifier: MIT\nALL RIGHTS RESERVED\n"),
              std::nullopt);
    EXPECT_EQ(extract_keywords("\n   \n"), std::nullopt);
    // The licence line is removed before phrases are ranked, so Acme Widgets cannot compete with
    // the text below it.
    EXPECT_EQ(extract_keywords("Copyright 2024 Acme Widgets\nGarden irrigation schedule\n"),
              "Garden irrigation");
}

// Phrases are matched without regard to case, but the result keeps the spelling met first, so the
// title's Quarterly Report is returned and not the later lower-case form. In the second text the
// pair postgres cluster wins, although postgres alone occurs more often.
TEST(KeywordNaming, BestPhraseKeepsItsFirstSpelling) {
    EXPECT_EQ(extract_keywords("Quarterly Report\nThe quarterly report covers revenue growth in Europe.\n"),
              "Quarterly Report");
    EXPECT_EQ(extract_keywords("i think we should migrate the postgres cluster to the new region. the postgres "
                               "cluster is overloaded and needs a rollback plan. postgres upgrades are risky.\n"),
              "postgres cluster");
    // Stop words, numbers and short words never make a phrase.
    EXPECT_EQ(extract_keywords("the and of\n12 34 56\nab cd\n"), std::nullopt);
}

TEST(KeyphraseExtractor, DropsNearDuplicatesAndHonoursTheSettings) {
    const std::unordered_set<std::string> stop_words{"the", "of", "and"};
    const KeyphraseVocabulary vocabulary{stop_words, U"!\"#$%&'()*+,-./:<=>?@[\\]^_`{|}~"};
    KeyphraseSettings settings{.max_words = 2, .window = 1, .min_chars = 3, .remove_duplicates = true,
                               .duplicate_threshold = 0.9, .strict_capital = true, .count = 100};
    std::string_view text = "Neural network training. The neural networks need training data. Neural network "
                            "models of the network.";
    auto phrases = extract_keyphrases(text, vocabulary, settings);
    ASSERT_FALSE(phrases.empty());
    for (std::size_t i = 0; i < phrases.size(); ++i) {
        if (i > 0) EXPECT_LE(phrases[i - 1].score, phrases[i].score);
        // Every pair is compared, not just neighbours, because two similar phrases can stand far
        // apart in the ranking. Copying the characters one by one into a u32string works because
        // the text is plain ASCII.
        for (std::size_t j = 0; j < i; ++j) {
            std::u32string a(phrases[i].lowered.begin(), phrases[i].lowered.end());
            std::u32string b(phrases[j].lowered.begin(), phrases[j].lowered.end());
            EXPECT_LE(phrase_similarity(a, b), 0.9) << phrases[i].lowered << " / " << phrases[j].lowered;
        }
    }
    // The same settings object is changed step by step, so each later check also runs with the
    // earlier changes: duplicates stay in from here on, and the limit of one phrase still holds
    // when min_chars is raised. No phrase of at most two words from this text reaches 100
    // characters, so the last list is empty.
    settings.remove_duplicates = false;
    auto all = extract_keyphrases(text, vocabulary, settings);
    EXPECT_GT(all.size(), phrases.size());

    settings.count = 1;
    EXPECT_EQ(extract_keyphrases(text, vocabulary, settings).size(), 1u);
    settings.min_chars = 100;
    EXPECT_TRUE(extract_keyphrases(text, vocabulary, settings).empty());

    // The score is twice the shared characters over the combined length: 2 * 7 / (7 + 8) = 14/15,
    // about 0.93. That is above the 0.9 threshold, so network and networks count as near
    // duplicates.
    EXPECT_DOUBLE_EQ(phrase_similarity(U"network", U"networks"), 14.0 / 15.0);
    EXPECT_DOUBLE_EQ(phrase_similarity(U"abc", U"xyz"), 0.0);
}
