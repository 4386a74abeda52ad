// Naming time of the code, script, SQL, stylesheet, template and prose namers for 5,000-byte
// inputs, with the language given (detection excluded). "typical" inputs hold their name late or
// not at all, so the namer runs every step; "adversarial" inputs are one hostile line each.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../tests/unit/lib/langnaming/code/adversarial_inputs.h"
#include "langnaming/langnaming.h"

namespace {

// Builds two sets of inputs, ordinary 5,000-byte texts and the hostile lines shared with the unit
// tests, and times the namer on each with its language given. Benchmarks are registered at run
// time from these lists, so a new list entry becomes a benchmark without further code. main must
// register both groups before it runs them. The builder here puts its padding before the tail, so
// that the tail forms the very last bytes of the input.
std::string fill_to(std::string head, const std::string& unit, const std::string& tail = "") {
    while (head.size() + unit.size() + tail.size() <= 5000) head += unit;
    // Newlines fill what the repeated unit could not: the "text" input gets 62 lines of 80 bytes,
    // 4,960 in all, and then 40 newlines. Head and tail must fit in 5,000 bytes together, because
    // this unsigned subtraction would wrap around otherwise.
    head.append(5000 - head.size() - tail.size(), '\n');
    return head + tail;
}

// Each entry pairs a language with a head, a repeated body line and often a closing line, so a
// namer that reads from the top passes the whole body before it meets that closing line. Every
// language occurs once here, so none of these benchmarks gets a suffix.
std::vector<AdversarialInput> typical_inputs() {
    return {
        {"javascript", fill_to("import x from './x.js';\n", "  total += compute(items[i], options); // accumulate\n",
                               "export function loadUser() {}\n")},
        {"typescript", fill_to("import { A } from './a';\n", "  const value: number = compute(input, 42);\n",
                               "export interface UserProfile {}\n")},
        {"python", fill_to("#!/usr/bin/env python3\n", "    result = helper(value, key=other)  # step\n",
                           "def main():\n    pass\n")},
        {"rust", fill_to("use std::io;\n", "    let value = compute(&input, 42)?; // step\n", "fn main() {}\n")},
        {"java", fill_to("package com.acme.util;\n", "        total = total + compute(items[i], 42);\n",
                         "    public void start() {}\n")},
        {"kotlin", fill_to("dependencies {\n", "    implementation(\"org.example:library:1.2.3\")\n", "}\n")},
        {"scala", fill_to("package com.shop\n", "    val total = items.map(_.price).sum // step\n",
                          "def apply() = 1\n")},
        {"go", fill_to("package main\n", "\tvalue := compute(input, 42) // step\n", "func main() {}\n")},
        {"c", fill_to("#include <stdio.h>\n", "    total += compute(items[i], 42); /* step */\n",
                      "int main(void) { return 0; }\n")},
        {"cpp", fill_to("#include <vector>\n", "    total += compute(items[i], 42); // step\n",
                        "int main() { return 0; }\n")},
        {"csharp", fill_to("using System;\n", "            total += Compute(items[i], 42);\n",
                           "class Program { }\n")},
        {"ruby", fill_to("require 'json'\n", "  total += compute(items[i], 42) # step\n", "def initialize; end\n")},
        {"php", fill_to("<?php\n", "    $total += compute($items[$i], 42);\n", "function main() {}\n")},
        {"shell", fill_to("#!/bin/sh\nset -e\n", "echo \"copying $file to $target\" && cp \"$file\" \"$target\"\n",
                          "main() {\n}\n")},
        {"cmd", fill_to("@echo off\n", "copy \"%SOURCE%\\file.txt\" \"%TARGET%\\file.txt\" >nul\n", ":end\n")},
        {"dockerfile", fill_to("FROM alpine:3.19\n", "RUN apk add --no-cache some-package && rm -rf /tmp/x\n",
                               "EXPOSE 8080\n")},
        {"sql", fill_to("WITH a AS (SELECT * FROM raw_a),\n", "b AS (SELECT id, total FROM a WHERE total > 1),\n",
                        "c AS (SELECT 1) SELECT * FROM c GROUP BY id ORDER BY total;\n")},
        {"css", fill_to("", "  .nested .rule > span { color: red; margin: 0 4px; }\n", ".card {}\n")},
        {"perl", fill_to("use strict;\nuse warnings;\n", "    my $total = compute($items[$i], 42);\n",
                         "sub new {}\n")},
        {"clojure", fill_to("(ns acme.tool.main)\n", "  (let [total (compute items 42)] total)\n",
                            "(defn -main [& args])\n")},
        {"jinja", fill_to("", "<p>{{ item.name }} costs {{ item.price }}</p>\n", "{% block content %}\n")},
        {"powershell", fill_to("", "    $total = Get-Value -Name $item -Count 42\n", "function Main {}\n")},
        {"nginx", fill_to("", "    proxy_set_header X-Forwarded-For $proxy_add_x_forwarded_for;\n",
                          "location / {}\n")},
        {"email", fill_to("From: Sales\nTo: Finance\n\n", "The numbers for this quarter look stable across regions.\n")},
        {"prompt", fill_to("You are a careful reviewer.\n", "- check the tone and the facts of each paragraph\n")},
        {"text", fill_to("", "Plans for the garden irrigation schedule and the tool shed repairs this spring.\n")},
    };
}

// The text and language are bound at registration, and only the naming call and the release of its
// result are repeated inside the loop.
void name_content(benchmark::State& state, const std::string& content, std::string_view language) {
    for (auto _ : state) {
        auto suggestion = vornalith::langnaming::suggest_name_for_content(content, language);
        benchmark::DoNotOptimize(suggestion);
    }
}

// Turns each input into a benchmark named group/language, so a filter such as "adversarial/"
// selects one whole group.
void register_group(const char* group, const std::vector<AdversarialInput>& inputs) {
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const AdversarialInput& input = inputs[i];
        // Only the previous entry is compared, so inputs of one language must stand next to each
        // other. Two neighbouring "sql" entries become adversarial/sql and adversarial/sql_2,
        // while a third would repeat the name with _2.
        std::string name = std::string(group) + "/" + std::string(input.language);
        // Languages with two hostile lines get a suffix for the second.
        if (i > 0 && inputs[i - 1].language == input.language) name += "_2";
        // The added "max" statistic gives the slowest repetition. It shows up only when the
        // benchmark is run with repetitions, next to the library's own mean and median.
        benchmark::RegisterBenchmark(name.c_str(), name_content, input.content, input.language)
            ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); })
            ->Unit(benchmark::kMicrosecond);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Static lists last until the process ends, so whatever a registered benchmark still refers to
    // in them stays valid while it runs.
    static const std::vector<AdversarialInput> typical = typical_inputs();
    static const std::vector<AdversarialInput> adversarial = adversarial_inputs();
    register_group("typical", typical);
    register_group("adversarial", adversarial);
    // Reads the benchmark flags, among them the filter, which is applied to the registered names
    // when the run starts on the next line.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
