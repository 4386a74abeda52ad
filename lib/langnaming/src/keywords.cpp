#include "keywords.h"

#include <array>
#include <unordered_set>

#include "extractors.h"
#include "keyphrases.h"
#include "text/unicode.h"

namespace vornalith::langnaming {

namespace {

// One word a line: abbreviated titles first, then a general English list.
constexpr std::string_view kEnglishStopWords =
    "dr\ndra\nmr\nms\na\na's\nable\nabout\nabove\naccording\naccordingly\nacross\nactually\nafter\n"
    "afterwards\nagain\nagainst\nain't\nall\nallow\nallows\nalmost\nalone\nalong\nalready\nalso\n"
    "although\nalways\nam\namong\namongst\nan\nand\nanother\nany\nanybody\nanyhow\nanyone\nanything\n"
    "anyway\nanyways\nanywhere\napart\nappear\nappreciate\nappropriate\nare\naren't\naround\nas\naside\n"
    "ask\nasking\nassociated\nat\navailable\naway\nawfully\nb\nbe\nbecame\nbecause\nbecome\nbecomes\n"
    "becoming\nbeen\nbefore\nbeforehand\nbehind\nbeing\nbelieve\nbelow\nbeside\nbesides\nbest\nbetter\n"
    "between\nbeyond\nboth\nbrief\nbut\nby\nc\nc'mon\nc's\ncame\ncan\ncan't\ncannot\ncant\ncause\n"
    "causes\ncertain\ncertainly\nchanges\nclearly\nco\ncom\ncome\ncomes\nconcerning\nconsequently\n"
    "consider\nconsidering\ncontain\ncontaining\ncontains\ncorresponding\ncould\ncouldn't\ncourse\n"
    "currently\nd\ndefinitely\ndescribed\ndespite\ndid\ndidn't\ndifferent\ndo\ndoes\ndoesn't\ndoing\n"
    "don't\ndone\ndown\ndownwards\nduring\ne\neach\nedu\neg\neight\neither\nelse\nelsewhere\nenough\n"
    "entirely\nespecially\net\netc\neven\never\nevery\neverybody\neveryone\neverything\neverywhere\nex\n"
    "exactly\nexample\nexcept\nf\nfar\nfew\nfifth\nfirst\nfive\nfollowed\nfollowing\nfollows\nfor\n"
    "former\nformerly\nforth\nfour\nfrom\nfurther\nfurthermore\ng\nget\ngets\ngetting\ngiven\ngives\ngo\n"
    "goes\ngoing\ngone\ngot\ngotten\ngreetings\nh\nhad\nhadn't\nhappens\nhardly\nhas\nhasn't\nhave\n"
    "haven't\nhaving\nhe\nhe's\nhello\nhelp\nhence\nher\nhere\nhere's\nhereafter\nhereby\nherein\n"
    "hereupon\nhers\nherself\nhi\nhim\nhimself\nhis\nhither\nhopefully\nhow\nhowbeit\nhowever\ni\ni'd\n"
    "i'll\ni'm\ni've\nie\nif\nignored\nimmediate\nin\ninasmuch\ninc\nindeed\nindicate\nindicated\n"
    "indicates\ninner\ninsofar\ninstead\ninto\ninward\nis\nisn't\nit\nit'd\nit'll\nit's\nits\nitself\nj\n"
    "just\nk\nkeep\nkeeps\nkept\nknow\nknows\nknown\nl\nlast\nlately\nlater\nlatter\nlatterly\nleast\n"
    "less\nlest\nlet\nlet's\nlike\nliked\nlikely\nlittle\nlook\nlooking\nlooks\nltd\nm\nmainly\nmany\n"
    "may\nmaybe\nme\nmean\nmeanwhile\nmerely\nmight\nmore\nmoreover\nmost\nmostly\nmuch\nmust\nmy\n"
    "myself\nn\nname\nnamely\nnd\nnear\nnearly\nnecessary\nneed\nneeds\nneither\nnever\nnevertheless\n"
    "new\nnext\nnine\nno\nnobody\nnon\nnone\nnoone\nnor\nnormally\nnot\nnothing\nnovel\nnow\nnowhere\no\n"
    "obviously\nof\noff\noften\noh\nok\nokay\nold\non\nonce\none\nones\nonly\nonto\nor\nother\nothers\n"
    "otherwise\nought\nour\nours\nourselves\nout\noutside\nover\noverall\nown\np\nparticular\n"
    "particularly\nper\nperhaps\nplaced\nplease\nplus\npossible\npresumably\nprobably\nprovides\nq\nque\n"
    "quite\nqv\nr\nrather\nrd\nre\nreally\nreasonably\nregarding\nregardless\nregards\nrelatively\n"
    "respectively\nright\ns\nsaid\nsame\nsaw\nsay\nsaying\nsays\nsecond\nsecondly\nsee\nseeing\nseem\n"
    "seemed\nseeming\nseems\nseen\nself\nselves\nsensible\nsent\nserious\nseriously\nseven\nseveral\n"
    "shall\nshe\nshould\nshouldn't\nsince\nsix\nso\nsome\nsomebody\nsomehow\nsomeone\nsomething\n"
    "sometime\nsometimes\nsomewhat\nsomewhere\nsoon\nsorry\nspecified\nspecify\nspecifying\nstill\nsub\n"
    "such\nsup\nsure\nt\nt's\ntake\ntaken\ntell\ntends\nth\nthan\nthank\nthanks\nthanx\nthat\nthat's\n"
    "thats\nthe\ntheir\ntheirs\nthem\nthemselves\nthen\nthence\nthere\nthere's\nthereafter\nthereby\n"
    "therefore\ntherein\ntheres\nthereupon\nthese\nthey\nthey'd\nthey'll\nthey're\nthey've\nthink\n"
    "third\nthis\nthorough\nthoroughly\nthose\nthough\nthree\nthrough\nthroughout\nthru\nthus\nto\n"
    "together\ntoo\ntook\ntoward\ntowards\ntried\ntries\ntruly\ntry\ntrying\ntwice\ntwo\nu\nun\nunder\n"
    "unfortunately\nunless\nunlikely\nuntil\nunto\nup\nupon\nus\nuse\nused\nuseful\nuses\nusing\n"
    "usually\nuucp\nv\nvalue\nvarious\nvery\nvia\nviz\nvs\nw\nwant\nwants\nwas\nwasn't\nway\nwe\nwe'd\n"
    "we'll\nwe're\nwe've\nwelcome\nwell\nwent\nwere\nweren't\nwhat\nwhat's\nwhatever\nwhen\nwhence\n"
    "whenever\nwhere\nwhere's\nwhereafter\nwhereas\nwhereby\nwherein\nwhereupon\nwherever\nwhether\n"
    "which\nwhile\nwhither\nwho\nwho's\nwhoever\nwhole\nwhom\nwhose\nwhy\nwill\nwilling\nwish\nwith\n"
    "within\nwithout\nwon't\nwonder\nwould\nwould\nwouldn't\nx\ny\nyes\nyet\nyou\nyou'd\nyou'll\nyou're\n"
    "you've\nyour\nyours\nyourself\nyourselves\nz\nzero\n";

// Every ASCII punctuation character but the semicolon.
constexpr std::u32string_view kKeywordPunctuation = U"!\"#$%&'()*+,-./:<=>?@[\\]^_`{|}~";

// Two-word phrases at most, with one neighbour on each side as context. The 0.9 threshold merges
// near-identical forms: "parser" and "parsers" share 6 characters, giving 2*6/13 = 0.92, so the
// worse one is dropped, while "cat" and "cats" give 2*3/7 = 0.86 and both stay. extract_keywords
// reads just the first phrase of the list it gets back.
constexpr KeyphraseSettings kSettings{.max_words = 2,
                                     .window = 1,
                                     .min_chars = 3,
                                     .remove_duplicates = true,
                                     .duplicate_threshold = 0.9,
                                     .strict_capital = true,
                                     .count = 4};

// Hands out a reference to a function-local static, which the language initialises once even when
// threads race to the first call. The reference must stay valid during extraction, because
// KeyphraseVocabulary stores a reference to the set and not a copy.
const std::unordered_set<std::string>& english_stop_words() {
    static const std::unordered_set<std::string> words = [] {
        std::unordered_set<std::string> set;
        // Each line of the list becomes an owned string. The set absorbs repeats such as "would",
        // which the list holds twice, so a repeated entry in the list does no harm.
        for (std::string_view word : split_lines(kEnglishStopWords)) set.emplace(word);
        return set;
    }();
    return words;
}

}  // namespace

// Trims and lower-cases first, so indentation and casing do not matter. An empty line matches none
// of the tests and returns true, which keeps blank lines in the text.
bool is_not_license_line(std::string_view line) {
    std::string lowered = text::to_lower(trim_space(line));
    for (std::string_view prefix : {"copyright", "licensed under", "all rights reserved", "spdx-license"}) {
        if (lowered.starts_with(prefix)) return false;
    }
    // A line opening with '#' is a comment or a heading, and there the word may stand anywhere:
    // "## License" is dropped, while "The license was renewed" is kept.
    return !(lowered.starts_with('#') && lowered.find("license") != std::string::npos);
}

// Works in three stages, each of which can end in nullopt: reject blank text, rebuild the text
// without licence lines, then rank phrases in what is left.
RawName extract_keywords(std::string_view capped) {
    if (trim_space(capped).empty()) return std::nullopt;
    std::string kept;
    bool first = true;
    for (std::string_view line : split_lines(capped)) {
        if (!is_not_license_line(line)) continue;
        // The separator goes before each kept line except the first. A flag is used because
        // kept.empty() would not tell "nothing added yet" from "an empty line was added": the
        // lines "" and "abc" must give "\nabc".
        if (!first) kept += '\n';
        kept += line;
        first = false;
    }
    // The earlier check saw the unfiltered text. A text made up of licence and blank lines passes
    // that one and is stopped here.
    if (trim_space(kept).empty()) return std::nullopt;
    auto phrases = extract_keyphrases(kept, {english_stop_words(), kKeywordPunctuation}, kSettings);
    if (phrases.empty()) return std::nullopt;
    // Phrases come best first, so the front one wins. Its surface form keeps the casing of the
    // text, unlike the lowered form. The emptiness check above is needed, as front() on an empty
    // vector is undefined.
    return phrases.front().surface;
}

}  // namespace vornalith::langnaming
