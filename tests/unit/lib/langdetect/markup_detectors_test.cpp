/*
 * Pins down where each markup detector draws its line, by handing `check` a table of texts with
 * the yes or no expected for each. Accepted texts sit beside near misses that differ by a tag, a
 * leading word or a competing mark, so a changed weight or threshold flips a row. The tables share
 * no state and can run in any order. The last test compares the text returned by
 * `markdown_prose_view` exactly, newlines included.
 */
#include <gtest/gtest.h>

#include "detector_cases.h"
#include "langdetect/detectors.h"

using namespace vornalith::langdetect;

using langdetect_test::check;

// One line of script before the block still passes, as the comment and single `const` row shows;
// two such lines do not.
TEST(MarkupDetectors, Svelte) {
    check(looks_like_svelte, {
        {"<script>\n  let x = 1;\n</script>\n{#if x}\n<p>hi</p>\n{/if}", true},  // 3 + 3
        {"<div bind:value={x}></div>", true},                                     // 2 reaches the threshold
        {"const a = 1;\nconst b = 2;\n{#if a}x{/if}", false},                     // script code first
        {"// note\nconst a = 1;\n{#each xs as x}{x}{/each}", true},
        {"<div class=\"a\">plain</div>", false},
        {"no markup at all", false},
    });
}

// The bar must be exceeded, not just reached: `v-if` alone stays below it, and adding `@click` to
// the same tag passes.
TEST(MarkupDetectors, Vue) {
    check(looks_like_vue, {
        {"<template>\n  <div>{{ x }}</div>\n</template>", true},
        {"<div v-if=\"x\">hi</div>", false},  // 2, not above 3
        {"<div v-if=\"x\" @click=\"go\">hi</div>", true},
        {"text <template>", false},
    });
}

// Without a doctype or `<html>` root, two different tag names are needed: div with span passes,
// div inside div does not. Vue or Svelte marks refuse the text, and `v-for` does so even after a
// doctype.
TEST(MarkupDetectors, Html) {
    check(looks_like_html, {
        {"<!DOCTYPE HTML>\n<p>x</p>", true},
        {"<!doctype html>", true},
        {"<html lang=\"en\"></html>", true},
        {"<div><span>x</span></div>", true},
        {"<div><div>x</div></div>", false},
        {"<!DOCTYPE html>\n<li v-for=\"a in b\"></li>", false},
        {"<div v-if=\"x\">hi</div>", false},
        {"<div>{#if x}<span></span>{/if}</div>", false},
        {"<?xml version=\"1.0\"?><html><body></body></html>", false},
        {"see <div><span>", false},
    });
}

// A lone element such as `<item/>` is not enough by itself, but a declaration or a leading comment
// makes one sufficient.
TEST(MarkupDetectors, Xml) {
    check(looks_like_xml, {
        {"<?xml version=\"1.0\"?>\n<a/>", true},
        {"<?php echo 1; ?>\n<a><b/></a>", false},
        {"<svg xmlns=\"http://www.w3.org/2000/svg\"><path/></svg>", true},
        {"<!-- generated -->\n<root/>", true},
        {"<!-- note --> plain words", false},
        {"<DIV><p>x</p></DIV>", false},  // an HTML root in upper case
        {"<xsl:stylesheet>", true},
        {"<root><child/></root>", true},
        {"<item/>", false},
        {"plain <a></a>", false},
    });
}

// The link row totals 6 and passes; adding `class Foo` raises the bar to 8, so the same 6 fails.
TEST(MarkupDetectors, Markdown) {
    check(looks_like_markdown, {
        {"---\ntitle: x\n---", true},                                    // front matter, empty body
        {"---\ntitle: x\n---\n# Heading\n\ntext", true},                 // body with Markdown marks
        {"---\ntitle: x\n---\nkey: v\nother: w", false},                 // keys only: decided on the whole text
        {"# Title\n\nText with [a link](u).\n\n- item", true},           // 3 + 2 + 1
        {"# Title\n\nText with [a link](u).\n\n- item\nclass Foo", false},  // code score 3 needs 8
        {"# Title\n\n```\nclass A:\n    def f(self): pass\n```", true},  // fenced code is not scored
        {"# Title\nimport Foo from './foo'", true},                      // Markdown with components
        {"[x](y) and more", false},
        {"Some text\n\n    const x = 1;\n    let y = 2;\n\nmore *text*\n# Head", true},  // indented block dropped
    });
}

// Fence lines stay while their content goes. An indented line directly under text is a
// continuation and stays; after a blank line it is code and is dropped. The last line gains a
// newline even if the input had none.
TEST(MarkupDetectors, ProseView) {
    EXPECT_EQ(markdown_prose_view("a\n```\ncode\n```\nb"), "a\n```\n```\nb\n");
    EXPECT_EQ(markdown_prose_view("a\n    continued\n\n    code\n    more\nb"), "a\n    continued\n\nb\n");
    EXPECT_EQ(markdown_prose_view("\tcode"), "\tcode\n");  // nothing before it: taken
}
