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

bool is_discarded(Tag tag) { return tag == Tag::Number || tag == Tag::Unusual; }

std::u32string decode(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) out.push_back(text::next_code_point(s, i));
    return out;
}

std::string encode(std::u32string_view s) {
    std::string out;
    for (char32_t c : s) text::append_utf8(out, c);
    return out;
}

std::vector<std::u32string> split_sentences(std::string_view text) {
    static const std::unique_ptr<icu::BreakIterator> prototype = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> it(
            icu::BreakIterator::createSentenceInstance(icu::Locale::getEnglish(), status));
        if (U_FAILURE(status)) it.reset();
        return it;
    }();
    icu::UnicodeString utf16 = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    std::vector<std::u32string> sentences;
    if (!prototype) {
        sentences.push_back(decode(text));
        return sentences;
    }
    std::unique_ptr<icu::BreakIterator> it(prototype->clone());
    it->setText(utf16);
    std::int32_t start = it->first();
    for (std::int32_t end = it->next(); end != icu::BreakIterator::DONE; start = end, end = it->next()) {
        std::string piece;
        utf16.tempSubStringBetween(start, end).toUTF8String(piece);
        sentences.push_back(decode(piece));
    }
    return sentences;
}

class Extractor {
public:
    Extractor(const KeyphraseVocabulary& vocabulary, const KeyphraseSettings& settings)
        : vocabulary_(vocabulary), settings_(settings) {}

    std::vector<Keyphrase> run(std::string_view text) {
        std::vector<std::u32string> sentences = split_sentences(text);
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
        std::map<std::size_t, std::size_t> sentences;  // sentence id -> occurrences
        std::map<std::size_t, std::size_t> left;       // term on the left -> co-occurrences
        std::map<std::size_t, std::size_t> right;
        double score = 0;
    };

    struct Word {
        Tag tag;
        std::u32string surface;
        std::size_t term;
    };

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
    std::vector<std::u32string> tokenize(const std::u32string& sentence) const {
        std::vector<std::u32string> tokens;
        std::size_t i = 0;
        while (i < sentence.size()) {
            while (i < sentence.size() && u_isUWhiteSpace(static_cast<UChar32>(sentence[i]))) ++i;
            std::size_t end = i;
            while (end < sentence.size() && !u_isUWhiteSpace(static_cast<UChar32>(sentence[end]))) ++end;
            auto splits_off = [&](char32_t c) { return u_ispunct(static_cast<UChar32>(c)) || is_punctuation(c); };
            std::size_t word_start = i;
            while (word_start < end && splits_off(sentence[word_start])) tokens.emplace_back(1, sentence[word_start++]);
            std::size_t word_end = end;
            while (word_end > word_start && splits_off(sentence[word_end - 1])) --word_end;
            if (word_end > word_start) tokens.push_back(sentence.substr(word_start, word_end - word_start));
            for (std::size_t k = word_end; k < end; ++k) tokens.emplace_back(1, sentence[k]);
            i = end;
        }
        return tokens;
    }

    // What a decimal number parser accepts, thousands separators ignored.
    static bool is_number(std::u32string_view word) {
        std::string ascii;
        for (char32_t c : word) {
            if (c == ',') continue;
            if (c > 0x7F) return false;
            ascii.push_back(static_cast<char>(c));
        }
        std::string_view digits = ascii;
        if (digits.starts_with('+') || digits.starts_with('-')) digits.remove_prefix(1);
        if (digits.empty() || !(std::isdigit(static_cast<unsigned char>(digits[0])) || digits[0] == '.')) return false;
        double value = 0;
        auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        return error == std::errc() && end == digits.data() + digits.size();
    }

    Tag tag_of(std::u32string_view word, std::size_t position) const {
        if (is_number(word)) return Tag::Number;
        std::size_t digits = 0, letters = 0, punctuation = 0, upper = 0;
        for (char32_t c : word) {
            if (u_isdigit(static_cast<UChar32>(c))) ++digits;
            if (u_isalpha(static_cast<UChar32>(c))) ++letters;
            if (is_punctuation(c)) ++punctuation;
            if (u_isupper(static_cast<UChar32>(c))) ++upper;
        }
        if ((digits > 0 && letters > 0) || (digits == 0 && letters == 0) || punctuation > 1) return Tag::Unusual;
        if (upper == word.size()) return Tag::Acronym;
        bool first_upper = u_isupper(static_cast<UChar32>(word[0]));
        if (position > 0 && word.size() > 1 && first_upper && (!settings_.strict_capital || upper == 1)) {
            return Tag::Capitalised;
        }
        return Tag::Plain;
    }

    std::size_t term_of(std::u32string_view word) {
        std::string lowered = text::to_lower(encode(word));
        bool listed = vocabulary_.stop_words.contains(lowered);
        std::u32string key = decode(lowered);
        // Plurals share the term of their singular.
        if (key.size() > 3 && key.back() == U's') key.pop_back();
        std::string key_utf8 = encode(key);
        auto [it, fresh] = term_index_.try_emplace(key_utf8, terms_.size());
        if (!fresh) return it->second;
        std::size_t letters = 0;
        for (char32_t c : key) letters += is_punctuation(c) ? 0 : 1;
        Term term;
        term.stop_word = listed || vocabulary_.stop_words.contains(key_utf8) || letters < 3;
        terms_.push_back(std::move(term));
        return it->second;
    }

    void add_candidate(const std::vector<const Word*>& words) {
        std::u32string surface;
        std::string tags;
        std::vector<std::size_t> term_ids;
        for (const Word* w : words) {
            if (!surface.empty()) surface.push_back(U' ');
            surface += w->surface;
            tags.push_back(static_cast<char>(w->tag));
            term_ids.push_back(w->term);
        }
        std::string surface_utf8 = encode(surface);
        std::string lowered = text::to_lower(surface_utf8);
        auto [it, fresh] = candidate_index_.try_emplace(lowered, candidates_.size());
        if (fresh) candidates_.push_back({surface_utf8, lowered, std::move(term_ids)});
        Candidate& c = candidates_[it->second];
        c.clean = c.clean || tags.find_first_of("du") == std::string::npos;
        ++c.frequency;
    }

    void read_sentence(std::size_t sentence_id, const std::u32string& sentence) {
        std::vector<std::u32string> tokens = tokenize(sentence);
        std::vector<Word> block;
        bool counted = false;
        auto close_block = [&] {
            counted = counted || !block.empty();
            block.clear();
        };
        for (std::size_t position = 0; position < tokens.size(); ++position) {
            const std::u32string& token = tokens[position];
            if (std::all_of(token.begin(), token.end(), [&](char32_t c) { return is_punctuation(c); })) {
                close_block();
                continue;
            }
            Word word{tag_of(token, position), token, term_of(token)};
            Term& term = terms_[word.term];
            ++term.frequency;
            ++term.sentences[sentence_id];
            if (word.tag == Tag::Acronym) ++term.acronyms;
            if (word.tag == Tag::Capitalised) ++term.capitalised;

            if (!is_discarded(word.tag)) {
                std::size_t from = block.size() > settings_.window ? block.size() - settings_.window : 0;
                for (std::size_t w = from; w < block.size(); ++w) {
                    if (is_discarded(block[w].tag)) continue;
                    ++terms_[block[w].term].right[word.term];
                    ++terms_[word.term].left[block[w].term];
                }
            }
            std::vector<const Word*> phrase{&word};
            add_candidate(phrase);
            for (std::size_t back = 1; back < settings_.max_words && back <= block.size(); ++back) {
                phrase.insert(phrase.begin(), &block[block.size() - back]);
                add_candidate(phrase);
            }
            block.push_back(std::move(word));
        }
        close_block();
        if (counted) ++sentence_count_;
    }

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
        auto spread = [](const std::map<std::size_t, std::size_t>& edges) {
            std::size_t weight = 0;
            for (const auto& [_, w] : edges) weight += w;
            return weight == 0 ? 0.0 : static_cast<double>(edges.size()) / static_cast<double>(weight);
        };
        for (Term& t : terms_) {
            double tf = static_cast<double>(t.frequency);
            double relative = tf / static_cast<double>(max_frequency);
            double relatedness = (0.5 + spread(t.left) * relative) + (0.5 + spread(t.right) * relative);
            double frequency = tf / (mean + deviation);
            double sentence_spread = static_cast<double>(t.sentences.size()) / static_cast<double>(sentence_count_);
            double casing = static_cast<double>(std::max(t.acronyms, t.capitalised)) / (1.0 + std::log(tf));
            double position = std::log(std::log(3.0 + median_sentence(t)));
            t.score = (position * relatedness) / (casing + frequency / relatedness + sentence_spread / relatedness);
        }
        return true;
    }

    static double median_sentence(const Term& t) {
        std::vector<double> ids;
        for (const auto& [id, _] : t.sentences) ids.push_back(static_cast<double>(id));
        std::size_t n = ids.size();
        return n % 2 == 1 ? ids[n / 2] : (ids[n / 2 - 1] + ids[n / 2]) / 2.0;
    }

    double edge_probability(std::size_t from, std::size_t to, std::size_t base) const {
        auto it = terms_[from].right.find(to);
        if (it == terms_[from].right.end()) return 0;
        return static_cast<double>(it->second) / static_cast<double>(terms_[base].frequency);
    }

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
            double bond = edge_probability(prev, c.terms[k], prev) * edge_probability(c.terms[k], next, next);
            product *= 1 + (1 - bond);
            sum -= 1 - bond;
        }
        return product / ((sum + 1) * static_cast<double>(c.frequency));
    }

    std::vector<Keyphrase> best_phrases() {
        std::vector<Candidate*> ranked;
        for (Candidate& c : candidates_) {
            if (!c.clean || terms_[c.terms.front()].stop_word || terms_[c.terms.back()].stop_word) continue;
            if (decode(c.lowered).size() < settings_.min_chars) continue;
            c.score = score_candidate(c);
            ranked.push_back(&c);
        }
        std::stable_sort(ranked.begin(), ranked.end(),
                         [](const Candidate* a, const Candidate* b) { return a->score < b->score; });
        std::vector<Keyphrase> best;
        std::vector<std::u32string> kept;
        for (const Candidate* c : ranked) {
            if (best.size() == settings_.count) break;
            std::u32string lowered = decode(c->lowered);
            if (settings_.remove_duplicates) {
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

    const KeyphraseVocabulary& vocabulary_;
    const KeyphraseSettings& settings_;
    std::vector<Term> terms_;
    std::unordered_map<std::string, std::size_t> term_index_;
    std::vector<Candidate> candidates_;
    std::unordered_map<std::string, std::size_t> candidate_index_;
    std::size_t sentence_count_ = 0;
};

}  // namespace

double phrase_similarity(std::u32string_view a, std::u32string_view b) {
    if (a.empty() && b.empty()) return 1.0;
    std::vector<std::size_t> row(b.size() + 1, 0);
    for (char32_t ca : a) {
        std::size_t diagonal = 0;
        for (std::size_t j = 1; j <= b.size(); ++j) {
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
