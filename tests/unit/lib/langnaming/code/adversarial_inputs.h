// One 5,000-byte line per naming language, built to make its patterns backtrack as much as they can
// (repeated keywords with no closing token, lazy scans over long runs). Shared by the tests, which
// check each namer still answers, and the naming benchmark, which times it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct AdversarialInput {
    std::string_view language;
    std::string content;
    std::optional<std::string_view> stem;  // what naming still answers
};

// `head`, then `fragment` as often as fits, then `tail`, padded to exactly `size` bytes. The tail
// holds the characters a pattern requires, so that the engine cannot rule the line out at once.
inline std::string repeat_to_line(std::string_view head, std::string_view fragment, std::string_view tail = "",
                                  std::size_t size = 5000) {
    std::string out(head);
    while (out.size() + fragment.size() + tail.size() <= size) out += fragment;
    out.append(size - out.size() - tail.size(), ' ');
    out += tail;
    return out;
}

inline std::vector<AdversarialInput> adversarial_inputs() {
    return {
        {"javascript", repeat_to_line("React export { a as ", "b as c, ", "}"), std::nullopt},
        {"typescript", repeat_to_line("export const A: React.FC<", "<a, ", "> = ("), std::nullopt},
        {"python", repeat_to_line("@a ", "@b ", "\nclass"), std::nullopt},
        {"rust", repeat_to_line(" pub(", "crate a ", ") struct"), std::nullopt},
        {"java", repeat_to_line(" public ", "a<b> ", "= ("), std::nullopt},
        {"kotlin", repeat_to_line("fun A", "a, b. ", " = ("), "a"},
        {"scala", repeat_to_line("", "private[a] ", "def"), std::nullopt},
        {"go", repeat_to_line("func (", "a b ", ") ("), std::nullopt},
        {"c", repeat_to_line("", "typedef { ", "} 1;"), std::nullopt},
        {"cpp", repeat_to_line("", "int ", "= ("), std::nullopt},
        {"csharp", repeat_to_line(" public ", "static async ", "Task<int> = ("), std::nullopt},
        {"ruby", repeat_to_line("Gem::Specification.new ", "| ", "\n a.nam = 'x'"), std::nullopt},
        {"php", repeat_to_line("", "abstract final ", "class a"), std::nullopt},
        {"shell", repeat_to_line("# ", "function a ", "= ( )"), std::nullopt},
        {"cmd", repeat_to_line(":: ", "set a ", "="), std::nullopt},
        {"dockerfile", repeat_to_line("LABEL ", "name= ", "\""), std::nullopt},
        {"dockerfile", repeat_to_line("FROM ", "a:a", " AS "), std::nullopt},
        {"sql", repeat_to_line("WITH ", "a AS (SELECT * FROM b), ", ""), "b"},
        {"sql", repeat_to_line("SELECT * FROM t GROUP BY ", "a, (b, ", ""), "t-a"},
        {"css", repeat_to_line("", "meyer t ", "rese"), std::nullopt},
        {"scss", repeat_to_line("/* Theme: ", "* ", "*/"), std::nullopt},
        {"perl", repeat_to_line("=head1 NAME ", "subtest 'a' ", "=>"), std::nullopt},
        {"clojure", repeat_to_line("", "(defn a ", ""), "a"},
        {"jinja", repeat_to_line("", "{% block ", ""), std::nullopt},
        {"powershell", repeat_to_line(".SYNOPSIS ", "$A ", ""), std::nullopt},
        {"nginx", repeat_to_line("", "location / ", ""), std::nullopt},
        {"email", repeat_to_line("Subject: [", "Re: [a ", ""), "subject-email"},
        {"prompt", repeat_to_line("You are ", "a, ", ""), "a-prompt"},
        {"text", repeat_to_line("", "quarterly report ", ""), "quarterly-report"},
    };
}
