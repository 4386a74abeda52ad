// Namers of HTML, other markup and Markdown.
#include <gtest/gtest.h>

#include <string>

#include "extractors.h"
#include "naming_cases.h"

using namespace vornalith::langnaming;

// A non-blank title comes first, then the heading, then a meta tag, and last the first tag joined
// with its id and class, as in div-app-main-wrapper. In the meta rows property or name must come
// before content; the reversed order yields nothing.
TEST(HtmlNamer, PrefersTitlesHeadingsAndMetaTitles) {
    // The title has 81 characters, which is too long to serve as a name, so the heading after it
    // must win.
    std::string long_title = "<title>" + std::string(81, 't') + "</title><h1>Short</h1>";
    expect_names(name_from_html, {
        {"<!DOCTYPE html><html><head><title>Quarterly Report</title>", "Quarterly Report"},
        {"<TITLE lang=\"en\">\n  Multi\nLine  </TITLE>", "Multi\nLine"},
        {"<title>   </title><h1>Welcome back</h1>", "Welcome back"},
        {long_title, "Short"},
        {"<meta property=\"og:title\" content=\"Launch Day\">", "Launch Day"},
        {"<meta content=\"Launch Day\" property=\"og:title\">", std::nullopt},
        {"<meta name='twitter:title' content='Card'>", "Card"},
        {"<meta name=\"description\" content=\"About us\">", "About us"},
        {"<div id=\"app\" class=\"main-wrapper\"></div>", "div-app-main-wrapper"},
        {"", std::nullopt},
    });
}

// Attribute names match in lower case only, so ID adds nothing to p while data-id does. A value of
// 41 characters is dropped and the tag stands alone. Text without a usable tag can still yield a
// name from a declaration, as const name = 'x' gives x.
TEST(MarkupNamer, JoinsTheFirstSignificantTagAndAttributes) {
    std::string nine_tags;
    // Even turns add LINK and odd turns meta, eight skipped tags in both letter cases. The section
    // tag is then the ninth and comes too late to be used, whereas body after only two skipped
    // tags is found.
    for (int i = 0; i < 8; ++i) nine_tags += i % 2 ? "<meta>" : "<LINK>";
    nine_tags += "<section>";
    expect_names(name_from_markup, {
        {"<template>\n  <div class=\"task-list\"></div>", "template-task-list"},
        {"<script>let name = \"x\";</script><h1 class=\"title\">Hi</h1>", "h1-x-title"},
        {"<?xml version=\"1.0\"?>\n<project name=\"demo\">", "project-demo"},
        {"<app-root></app-root>", "app-root"},
        {"<meta charset=\"utf-8\"><link rel=\"icon\"><body>", "body"},
        {nine_tags, std::nullopt},
        {"<p ID=\"x\">", "p"},
        {"<p data-id=\"x\">", "p-x"},
        {"<p title=\"" + std::string(41, 'a') + "\">", "p"},
        {"<!-- note --></end>", std::nullopt},
        {"const name = 'x';", "x"},
        {"", std::nullopt},
    });
}

TEST(MarkdownNamer, UsesFrontMatterThenTheFirstMeaningfulHeading) {
    expect_names(name_from_markdown, {
        {"---\ntitle: \"Release Plan\"\nname: plan\n---\n# Other\n", "Release Plan"},
        {"---\nname: my-skill\ndescription: x\n---\n# Usage\n", "my-skill"},
        {"---\ntitle: ''\nname: fallback\n---\n", "fallback"},
        {"---\nname: open\n# never closed\n", "open"},
        {"---\ndescription: x\n---\n# Usage\n", "Usage"},
        {"\n---\ntitle: x\n", std::nullopt},
        {"# [Widget](docs/widget.md) `setup` guide {#top}", "Widget setup guide"},
        {"# <img src=\"logo.png\"> Image Tools", "Image Tools"},
        {"# 2.1.0\n## Getting started\n", "Getting started"},
        {"# 1.0.0-beta2\n# v3.2\n# Notes\n", "Notes"},
        {"# License\n## Overview\n", "Overview"},
        {"# COPYRIGHT 2024\n# All Rights Reserved\n# Body\n", "Body"},
        {"#hashtag", "hashtag"},
        {"####\n  ### Indented\r\n", "Indented"},
        {"## [1.2.0] - 2024-01-01\n", "[1.2.0] - 2024-01-01"},
        {"", std::nullopt},
    });
}

// These phrases are a last resort for text that gave no better name, and only the start of the
// text is searched: after 2,000 blanks the security phrase is no longer seen.
TEST(MarkdownNamer, RecognisesProjectDocumentsWithoutHeadings) {
    expect_names(name_from_markdown, {
        {"All notable changes. See the Changelog.", "changelog"},
        {"## [1.2.0](https://example.invalid/compare)\n", "changelog"},
        {"See ## [2.0] below.\nThe ### Added list.", "changelog"},
        {"Please read our contributing notes before you open an issue.", "contributing-guide"},
        {"Report security vulnerabilities privately.", "security-policy"},
        {"This project follows the Contributor Covenant.", "code-of-conduct"},
        {std::string(2000, ' ') + "security vulnerability", std::nullopt},
        {"Plain words only.", std::nullopt},
    });
    // A multi-byte character across byte 2,000 is cut before it, never split.
    std::string straddling = std::string(1999, 'a') + "\u00e9 changelog";
    // The accented letter fills bytes 1,999 and 2,000 counted from zero, so the word changelog
    // starts at byte 2,002, behind the cut, and must not be recognised.
    EXPECT_EQ(name_from_markdown(straddling), std::nullopt);
}
