/*
 * Extracts key phrases from a text by statistics alone, with lower scores being better. The text
 * is cut into sentences and tokens, and each word updates its term's counts and its links to
 * neighbouring terms while phrases ending at that word are recorded as candidates. Terms can be
 * scored only after all sentences are read, since the formula needs the mean, the maximum and the
 * sentence count of the whole text. Candidates then combine the scores of their terms, and the
 * best are returned after near duplicates are dropped, if the settings ask for that.
 */
#include "keyphrases.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <map>
#include <memory>
#include <unordered_map>

#include "text/unicode.h"

namespace vornalith::langnaming {

namespace {

// How one occurrence of a word reads.
enum class Tag : char { Number = 'd', Unusual = 'u', Acronym = 'a', Capitalised = 'n', Plain = 'p' };

// Such words still become terms and parts of candidates, but they form no links to neighbours, and
// a phrase seen only with them is not returned.
bool is_discarded(Tag tag) { return tag == Tag::Number || tag == Tag::Unusual; }

std::u32string decode(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) out.push_back(text::next_code_point(s, i));
    return out;
}

// Counts the bytes that start a UTF-8 character by skipping continuation bytes (10xxxxxx): "café"
// has 5 bytes and 4 characters.
std::size_t char_count(std::string_view s) {
    std::size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

// Full Unicode lower-casing, with a fast path for ASCII words.
std::string lower(std::string_view s) {
    if (std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        std::string out(s);
        for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return out;
    }
    return text::to_lower(s);
}

std::vector<std::string> split_sentences(std::string_view text) {
    // Built once and cloned for each call, because an iterator carries its own text and position
    // and so cannot be shared between calls.
    static const std::unique_ptr<icu::BreakIterator> prototype = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> it(
            icu::BreakIterator::createSentenceInstance(icu::Locale::getEnglish(), status));
        if (U_FAILURE(status)) it.reset();
        return it;
    }();
    // Without a usable iterator the whole text counts as one sentence, so extraction still works.
    if (!prototype) return {std::string(text)};
    icu::UnicodeString utf16 =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
    std::unique_ptr<icu::BreakIterator> it(prototype->clone());
    it->setText(utf16);
    std::vector<std::string> sentences;
    std::int32_t start = it->first();
    for (std::int32_t end = it->next(); end != icu::BreakIterator::DONE; start = end, end = it->next()) {
        sentences.emplace_back();
        // The boundaries are UTF-16 offsets, so the slices must come from utf16 and not from the
        // UTF-8 input.
        utf16.tempSubStringBetween(start, end).toUTF8String(sentences.back());
    }
    return sentences;
}

// Holds the state of one extraction. Counts pile up in the members, so an instance serves a single
// run. Terms and candidates refer to terms by index, which stays valid while the vectors grow.
class Extractor {
public:
    Extractor(const KeyphraseVocabulary& vocabulary, const KeyphraseSettings& settings)
        : vocabulary_(vocabulary), settings_(settings) {}

    // The sentences must outlive the reading loop, since tokens are views into them. With no term
    // other than stop words there is nothing to rank and the result is empty.
    std::vector<Keyphrase> run(std::string_view text) {
        std::vector<std::string> sentences = split_sentences(text);
        for (std::size_t id = 0; id < sentences.size(); ++id) read_sentence(id, sentences[id]);
        if (!score_terms()) return {};
        return best_phrases();
    }

private:
    struct Term {
        bool stop_word = false;
        std::size_t frequency = 0;
        std::size_t acronyms = 0;
        std::size_t capitalised = 0;
        // Ordered by sentence id, which the median relies on.
        std::map<std::size_t, std::size_t> sentences;  // sentence id -> occurrences
        std::map<std::size_t, std::size_t> left;       // term on the left -> co-occurrences
        std::map<std::size_t, std::size_t> right;
        double score = 0;
    };

    // One occurrence in the sentence being read. The surface is a view into that sentence, so a
    // candidate copies it.
    struct Word {
        Tag tag;
        std::string_view surface;
        std::string lowered;
        std::size_t term;
    };

    // A distinct lower-cased phrase. Surface and terms come from its first occurrence; later ones
    // change the frequency and can turn clean on.
    struct Candidate {
        std::string surface;
        std::string lowered;
        std::vector<std::size_t> terms;
        bool clean = false;  // some occurrence holds neither a number nor an unusual word
        std::size_t frequency = 0;
        double score = 0;
    };

    bool is_punctuation(char32_t c) const { return vocabulary_.punctuation.find(c) != std::u32string_view::npos; }

    // Words split at white space, punctuation at either end of a word split off one character at a time.
    std::vector<std::string_view> tokenize(std::string_view sentence) const {
        std::vector<std::string_view> tokens;
        std::vector<std::size_t> bounds;  // code point offsets of the current chunk
        std::size_t i = 0;
        auto splits_off = [&](char32_t c) { return u_ispunct(static_cast<UChar32>(c)) || is_punctuation(c); };
        while (i < sentence.size()) {
            std::size_t at = i;
            char32_t c = text::next_code_point(sentence, i);
            if (u_isUWhiteSpace(static_cast<UChar32>(c))) continue;
            // One chunk of non-space characters: [at, end).
            bounds.assign(1, at);
            std::vector<char32_t> chars{c};
            while (i < sentence.size()) {
                std::size_t next = i;
                char32_t d = text::next_code_point(sentence, next);
                if (u_isUWhiteSpace(static_cast<UChar32>(d))) break;
                bounds.push_back(i);
                chars.push_back(d);
                i = next;
            }
            // The closing offset gives the last character an end, so character k always spans
            // bounds[k] to bounds[k + 1].
            bounds.push_back(i);
            std::size_t first = 0;
            std::size_t last = chars.size();
            // Takes leading marks, then the core, then trailing marks, which keeps text order:
            // "(well-known)," becomes "(", "well-known", ")" and ",". Marks inside the core stay,
            // and a chunk of marks alone is used up by this first loop.
            while (first < last && splits_off(chars[first])) {
                tokens.push_back(sentence.substr(bounds[first], bounds[first + 1] - bounds[first]));
                ++first;
            }
            while (last > first && splits_off(chars[last - 1])) --last;
            if (last > first) tokens.push_back(sentence.substr(bounds[first], bounds[last] - bounds[first]));
            for (std::size_t k = last; k < chars.size(); ++k) {
                tokens.push_back(sentence.substr(bounds[k], bounds[k + 1] - bounds[k]));
            }
        }
        return tokens;
    }

    // What a decimal number parser accepts, thousands separators ignored.
    static bool is_number(std::string_view word) {
        std::string digits;
        for (char c : word) {
            if (c != ',') digits.push_back(c);
        }
        std::string_view rest = digits;
        if (rest.starts_with('+') || rest.starts_with('-')) rest.remove_prefix(1);
        // from_chars would also accept "inf", "nan" and a minus sign after the one already
        // removed; requiring a digit or a point first keeps these out.
        if (rest.empty() || !(std::isdigit(static_cast<unsigned char>(rest[0])) || rest[0] == '.')) return false;
        double value = 0;
        auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
        // The whole word must be used up: "1,200" and "-3.5" are numbers, "12px" is not.
        return error == std::errc() && end == rest.data() + rest.size();
    }

    // The position is the token's index in the sentence, punctuation included. The order of tests
    // matters: "API" is an acronym even as the first token, whereas "Hello" there is plain,
    // because a capital at the start of a sentence says nothing about the word.
    Tag tag_of(std::string_view word, std::size_t position) const {
        if (is_number(word)) return Tag::Number;
        std::size_t digits = 0, letters = 0, punctuation = 0, upper = 0, chars = 0;
        bool first_upper = false;
        for (std::size_t i = 0; i < word.size(); ++chars) {
            auto c = static_cast<UChar32>(text::next_code_point(word, i));
            if (u_isdigit(c)) ++digits;
            if (u_isalpha(c)) ++letters;
            if (is_punctuation(static_cast<char32_t>(c))) ++punctuation;
            if (u_isupper(c)) {
                ++upper;
                first_upper = first_upper || chars == 0;
            }
        }
        // Catches mixtures such as "v2", tokens with neither letter nor digit, and words holding
        // more than one punctuation mark.
        if ((digits > 0 && letters > 0) || (digits == 0 && letters == 0) || punctuation > 1) return Tag::Unusual;
        if (upper == chars) return Tag::Acronym;
        // With strict_capital a second capital disqualifies the word, so "JavaScript" is then
        // plain.
        if (position > 0 && chars > 1 && first_upper && (!settings_.strict_capital || upper == 1)) {
            return Tag::Capitalised;
        }
        return Tag::Plain;
    }

    // Returns the index of the term, creating it on first sight. "keys" and "key" share one term,
    // while "gas" is too short to lose its "s".
    std::size_t term_of(const std::string& lowered) {
        std::string key = lowered;
        // Plurals share the term of their singular.
        if (char_count(key) > 3 && key.back() == 's') key.pop_back();
        auto [it, fresh] = term_index_.try_emplace(key, terms_.size());
        if (!fresh) return it->second;
        std::size_t letters = 0;
        for (std::size_t i = 0; i < key.size();) letters += is_punctuation(text::next_code_point(key, i)) ? 0 : 1;
        Term term;
        // Both forms are looked up because the shortened key of a word like "this" would miss the
        // list. Fewer than three characters other than punctuation also make a stop word. The flag
        // is set when the term is created and not revisited.
        term.stop_word =
            vocabulary_.stop_words.contains(lowered) || vocabulary_.stop_words.contains(key) || letters < 3;
        // May reallocate terms_, so callers must take references to terms after this call, not
        // before.
        terms_.push_back(std::move(term));
        return it->second;
    }

    // Records one occurrence of a phrase, keyed by its lower-cased words joined with spaces. A
    // single clean occurrence is enough to keep the candidate eligible.
    void add_candidate(const std::vector<const Word*>& words) {
        std::string lowered;
        bool clean = true;
        for (const Word* w : words) {
            if (!lowered.empty()) lowered.push_back(' ');
            lowered += w->lowered;
            clean = clean && !is_discarded(w->tag);
        }
        auto [it, fresh] = candidate_index_.try_emplace(lowered, candidates_.size());
        if (fresh) {
            Candidate c;
            for (const Word* w : words) {
                if (!c.surface.empty()) c.surface.push_back(' ');
                c.surface += w->surface;
                c.terms.push_back(w->term);
            }
            c.lowered = std::move(lowered);
            candidates_.push_back(std::move(c));
        }
        Candidate& c = candidates_[it->second];
        c.clean = c.clean || clean;
        ++c.frequency;
    }

    // Feeds one sentence into the term and candidate tables. A block is a run of words without a
    // separator between them; links and phrases stay inside it.
    void read_sentence(std::size_t sentence_id, std::string_view sentence) {
        std::vector<std::string_view> tokens = tokenize(sentence);
        std::vector<Word> block;
        bool counted = false;
        auto close_block = [&] {
            counted = counted || !block.empty();
            block.clear();
        };
        for (std::size_t position = 0; position < tokens.size(); ++position) {
            std::string_view token = tokens[position];
            bool separator = true;
            // A separator consists wholly of punctuation from the vocabulary. Other marks split
            // off by the tokenizer go on as words and are tagged unusual.
            for (std::size_t i = 0; separator && i < token.size();) separator = is_punctuation(text::next_code_point(token, i));
            if (separator) {
                close_block();
                continue;
            }
            std::string lowered = lower(token);
            std::size_t term_id = term_of(lowered);
            Word word{tag_of(token, position), token, std::move(lowered), term_id};
            Term& term = terms_[term_id];
            ++term.frequency;
            ++term.sentences[sentence_id];
            if (word.tag == Tag::Acronym) ++term.acronyms;
            if (word.tag == Tag::Capitalised) ++term.capitalised;

            if (!is_discarded(word.tag)) {
                // Looks back over at most the last window words of the block. Discarded words form
                // no links but still take up places in the window.
                std::size_t from = block.size() > settings_.window ? block.size() - settings_.window : 0;
                for (std::size_t w = from; w < block.size(); ++w) {
                    if (is_discarded(block[w].tag)) continue;
                    ++terms_[block[w].term].right[term_id];
                    ++terms_[term_id].left[block[w].term];
                }
            }
            // Builds the phrases that end at this word, from one word up to max_words. With a
            // limit of 3, "fast json parser" yields "parser", "json parser" and the full phrase
            // when "parser" is read.
            std::vector<const Word*> phrase{&word};
            add_candidate(phrase);
            for (std::size_t back = 1; back < settings_.max_words && back <= block.size(); ++back) {
                phrase.insert(phrase.begin(), &block[block.size() - back]);
                add_candidate(phrase);
            }
            // Must come after the phrases are recorded: they point at this word and into the
            // block, and moving the word or growing the block would break those pointers.
            block.push_back(std::move(word));
        }
        close_block();
        // Sentences made up of separators alone are not counted, though they still use up a
        // sentence id.
        if (counted) ++sentence_count_;
    }

    // Gives each term its score and returns false when there are only stop words, which would
    // otherwise mean a division by zero. Stop words count towards the maximum frequency but not
    // towards the mean and deviation.
    bool score_terms() {
        double sum = 0;
        std::size_t valid = 0;
        std::size_t max_frequency = 0;
        for (const Term& t : terms_) {
            max_frequency = std::max(max_frequency, t.frequency);
            if (t.stop_word) continue;
            sum += static_cast<double>(t.frequency);
            ++valid;
        }
        if (valid == 0) return false;
        double mean = sum / static_cast<double>(valid);
        double variance = 0;
        for (const Term& t : terms_) {
            if (!t.stop_word) variance += std::pow(static_cast<double>(t.frequency) - mean, 2);
        }
        double deviation = std::sqrt(variance / static_cast<double>(valid));
        // Distinct neighbours divided by all co-occurrences: 3 with one term and 1 with another
        // give 2/4 = 0.5. A term with varied neighbours comes near 1 and binds to none in
        // particular.
        auto spread = [](const std::map<std::size_t, std::size_t>& edges) {
            std::size_t weight = 0;
            for (const auto& [_, w] : edges) weight += w;
            return weight == 0 ? 0.0 : static_cast<double>(edges.size()) / static_cast<double>(weight);
        };
        for (Term& t : terms_) {
            double tf = static_cast<double>(t.frequency);
            double relative = tf / static_cast<double>(max_frequency);
            // Runs from 1, for a term without neighbours, up to 3. A higher value worsens the
            // score, since it multiplies the numerator and shrinks two parts of the divisor.
            double relatedness = (0.5 + spread(t.left) * relative) + (0.5 + spread(t.right) * relative);
            // Frequencies 1, 1 and 4 have mean 2 and deviation 1.41, so the last term gets 4 /
            // 3.41 = 1.17.
            double frequency = tf / (mean + deviation);
            double sentence_spread = static_cast<double>(t.sentences.size()) / static_cast<double>(sentence_count_);
            double casing = static_cast<double>(std::max(t.acronyms, t.capitalised)) / (1.0 + std::log(tf));
            // Grows slowly with later sentences. The 3 keeps the result positive: sentence 0 gives
            // log(log 3), about 0.094.
            double position = std::log(std::log(3.0 + median_sentence(t)));
            // Frequent, widely spread and often capitalised terms get a larger divisor and so a
            // better score. A text of one plain word gives 0.094 * 1 / (0 + 1 + 1), about 0.047.
            t.score = (position * relatedness) / (casing + frequency / relatedness + sentence_spread / relatedness);
        }
        return true;
    }

    // Needs at least one sentence, which holds for any term that was read. Ids 1 and 4 give 2.5.
    static double median_sentence(const Term& t) {
        std::vector<double> ids;
        for (const auto& [id, _] : t.sentences) ids.push_back(static_cast<double>(id));
        std::size_t n = ids.size();
        return n % 2 == 1 ? ids[n / 2] : (ids[n / 2 - 1] + ids[n / 2]) / 2.0;
    }

    // Co-occurrences of the two terms in this order, divided by the frequency of the base term; 0
    // when they were never linked.
    double edge_probability(std::size_t from, std::size_t to, std::size_t base) const {
        auto it = terms_[from].right.find(to);
        if (it == terms_[from].right.end()) return 0;
        return static_cast<double>(it->second) / static_cast<double>(terms_[base].frequency);
    }

    // Multiplies the term scores and divides by their sum plus one and by the phrase frequency, so
    // repetition improves a phrase. Scores 0.1 and 0.2 at frequency 2 give 0.02 / (1.3 * 2), about
    // 0.0077. The first and last terms must not be stop words, because a stop word reads the terms
    // on both sides of it.
    double score_candidate(const Candidate& c) const {
        double product = 1;
        double sum = 0;
        for (std::size_t k = 0; k < c.terms.size(); ++k) {
            const Term& t = terms_[c.terms[k]];
            if (!t.stop_word) {
                product *= t.score;
                sum += t.score;
                continue;
            }
            // A stop word inside a phrase weighs by how firmly it binds its two neighbours.
            std::size_t prev = c.terms[k - 1];
            std::size_t next = c.terms[k + 1];
            // If half the occurrences of the left term link to the stop word, and the right term
            // is linked from it each time, the bond is 0.5 * 1. The product then grows by 1.5 and
            // the sum drops by 0.5, a penalty that vanishes at a bond of 1.
            double bond = edge_probability(prev, c.terms[k], prev) * edge_probability(c.terms[k], next, next);
            product *= 1 + (1 - bond);
            sum -= 1 - bond;
        }
        return product / ((sum + 1) * static_cast<double>(c.frequency));
    }

    std::vector<Keyphrase> best_phrases() {
        std::vector<Candidate*> ranked;
        for (Candidate& c : candidates_) {
            // This filter must run before scoring: it guarantees that a stop word inside a phrase
            // has a neighbour on either side.
            if (!c.clean || terms_[c.terms.front()].stop_word || terms_[c.terms.back()].stop_word) continue;
            if (char_count(c.lowered) < settings_.min_chars) continue;
            c.score = score_candidate(c);
            // The pointers stay valid because no candidate is added from here on.
            ranked.push_back(&c);
        }
        // Best phrases first; equal scores keep the order in which the phrases were first seen.
        std::stable_sort(ranked.begin(), ranked.end(),
                         [](const Candidate* a, const Candidate* b) { return a->score < b->score; });
        std::vector<Keyphrase> best;
        std::vector<std::u32string> kept;
        for (const Candidate* c : ranked) {
            if (best.size() == settings_.count) break;
            std::u32string lowered = decode(c->lowered);
            if (settings_.remove_duplicates) {
                // Compared only with phrases already accepted, so of two similar phrases the
                // better-scored one survives.
                bool duplicate = std::any_of(kept.begin(), kept.end(), [&](const std::u32string& k) {
                    return phrase_similarity(k, lowered) > settings_.duplicate_threshold;
                });
                if (duplicate) continue;
            }
            kept.push_back(std::move(lowered));
            best.push_back({c->surface, c->lowered, c->score});
        }
        return best;
    }

    // Held by reference, so both must outlive the extractor.
    const KeyphraseVocabulary& vocabulary_;
    const KeyphraseSettings& settings_;
    std::vector<Term> terms_;
    std::unordered_map<std::string, std::size_t> term_index_;
    std::vector<Candidate> candidates_;
    std::unordered_map<std::string, std::size_t> candidate_index_;
    std::size_t sentence_count_ = 0;
};

}  // namespace

// Twice the length of the longest common subsequence over the combined length, from 0 to 1. "data
// base" and "database" share 8 characters, giving 16 / 17, about 0.94. Two empty phrases count as
// equal, which also avoids dividing by zero.
double phrase_similarity(std::u32string_view a, std::u32string_view b) {
    if (a.empty() && b.empty()) return 1.0;
    std::vector<std::size_t> row(b.size() + 1, 0);
    for (char32_t ca : a) {
        std::size_t diagonal = 0;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // One row stands in for the full table, so the old value is saved before it is
            // overwritten; it is the diagonal neighbour of the next column.
            std::size_t above = row[j];
            row[j] = ca == b[j - 1] ? diagonal + 1 : std::max(row[j], row[j - 1]);
            diagonal = above;
        }
    }
    return 2.0 * static_cast<double>(row[b.size()]) / static_cast<double>(a.size() + b.size());
}

std::vector<Keyphrase> extract_keyphrases(std::string_view text, const KeyphraseVocabulary& vocabulary,
                                          const KeyphraseSettings& settings) {
    return Extractor(vocabulary, settings).run(text);
}

}  // namespace vornalith::langnaming
