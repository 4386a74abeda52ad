/*
 * Pins the names found in scripts, build recipes, stylesheets, templates and server configuration.
 * Comments, instructions or known markers tend to be asked first, and definitions fill in when
 * those give nothing. The rows therefore often put a strong source out of action, by a generic
 * word, a length or a position, to show which source comes next. As in any table for expect_names,
 * std::nullopt means that no source was left.
 */
#include <gtest/gtest.h>

#include "extractors.h"
#include "unit/lib/langnaming/naming_cases.h"

using namespace vornalith::langnaming;

TEST(ShellNamer, HeaderCommentBeatsFunctionsAndVariables) {
    expect_names(name_from_shell, {
        {"#!/usr/bin/env bash\n#\n# Backup the database every night\ndeploy() {\n}\n", "Backup the database every night"},
        {"# Author: ops team\n# SPDX-License-Identifier: MIT\n# shellcheck disable=SC2034\n# ----------\n"
         "# ==========\n# Rotate the nginx logs\n",
         "Rotate the nginx logs"},
        {"# Signup flow for new users\n# Sync mirrors\n", "Sync mirrors"},
        {"##### Section title\n", "Section title"},
        {"# Run\nBACKUP_DIR=/var/backups\n", "BACKUP_DIR"},
        {"set -e\n# Backup the database every night\nPATH=/bin\n", std::nullopt},
        {"# " + std::string(81, 'x') + "\n# Short enough comment\n", "Short enough comment"},
        {std::string(20, '\n') + "# Too late to count\n", std::nullopt},
        {"deploy_app() {\n}\nfunction rollback {\n}\n", "deploy_app"},
        {"main() {\n}\nusage() {\n}\nfunction rollback {\n}\n", "rollback"},
        {"backup_dir=/tmp\n", std::nullopt},
    });
}

// Unlike in the shell namer, a command such as @echo off does not end the search for a comment,
// but 15 blank lines before it put it out of reach. When the remarks are all boilerplate or too
// short, like ok, the label build is used. Labels are skipped whatever their case, as :EOF, :Main
// and :end show, while for variables TEMP is refused and Temp is accepted.
TEST(BatchNamer, ScansRemCommentsPastCommandLines) {
    expect_names(name_from_cmd, {
        {"@echo off\nREM Build and package the installer\n", "Build and package the installer"},
        {"rem build release\n", "build release"},
        {":: Deploy to staging\n", "Deploy to staging"},
        {"REM Author: ops team\nREM ------\nREM Usage: deploy.bat\nREM ok\n:build\n", "build"},
        {std::string(15, '\n') + "REM Build and package\n", std::nullopt},
        {":EOF\n:Main\n:end\n", std::nullopt},
        {"set OUTPUT_DIR=dist\n", "OUTPUT_DIR"},
        {"set TEMP=D:\\scratch\n", std::nullopt},
        {"set Temp=D:\\scratch\n", "Temp"},
    });
}

// The order runs from the title label through the image to commands and settings, with the port
// near the end; the last row has an image, a directory and a port, and the image wins. A title of
// 61 characters is refused. A stage alias beats its image unless it is generic: builder and base
// fall back to golang and python, while Builder passes because the comparison is case-sensitive.
TEST(DockerfileNamer, AsksInstructionsInPriorityOrder) {
    // Image names lose registry path and tag. Two FROM lines are considered, so nginx is found in
    // second place but not in third behind alpine and debian. Just the first CMD counts: after sh,
    // a second CMD with nginx is not tried. An unhelpful ENTRYPOINT script does let CMD speak. ENV
    // needs the form with an equals sign, and a port drops its protocol, so 80/tcp gives port-80.
    expect_names(name_from_dockerfile, {
        {"FROM node:20\nLABEL org.opencontainers.image.title=\"Inventory API\"\n", "Inventory API"},
        {"LABEL title=\"" + std::string(61, 'x') + "\"\nEXPOSE 80\n", "port-80"},
        {"FROM node:20-alpine AS build\n", "build"},
        {"FROM golang:1.22 AS builder\n", "golang"},
        {"FROM golang:1.22 AS Builder\n", "Builder"},
        {"FROM python:3.12-slim AS base\n", "python"},
        {"FROM --platform=linux/amd64 node:20 AS deps\n", "deps"},
        {"FROM registry/team/api-server:1.4\n", "api-server"},
        {"FROM alpine:3.19\nFROM scratch\n", std::nullopt},
        {"FROM alpine\nRUN x\nFROM nginx:1.25\n", "nginx"},
        {"FROM alpine\nFROM debian\nFROM nginx\n", std::nullopt},
        {"FROM node:20\r\nEXPOSE 3000\n", "port-3000"},
        {"FROM alpine\nCMD [\"nginx\", \"-g\", \"daemon off;\"]\n", "nginx"},
        {"ENTRYPOINT [\"/entrypoint.sh\"]\nCMD [\"gunicorn\"]\n", "gunicorn"},
        {"CMD [\"sh\", \"-c\", \"x\"]\nCMD [\"nginx\"]\n", std::nullopt},
        {"ENV APP_NAME=inventory\n", "inventory"},
        {"ENV PROJECT_NAME=\"web-shop\"\n", "web-shop"},
        {"ENV APP_NAME inventory\n", std::nullopt},
        {"WORKDIR /app/api\n", "api"},
        {"WORKDIR /home/node/app\n", "app"},
        {"WORKDIR /usr/src/app\nWORKDIR /app\n", std::nullopt},
        {"EXPOSE 80/tcp\n", "port-80"},
        {"FROM node:20-alpine\nWORKDIR /app/web\nEXPOSE 3000\n", "node"},
    });
}

// The pod name is the text before the dash, with :: turned into a hyphen. It has to stand on its
// own line below the heading and stay within the length limit, otherwise sub tidy decides. A
// package keeps its last two parts (Shop-Cart), a used module just its last (Dumper). Four skipped
// subs use up the places, so late_one in fifth place is not seen.
TEST(PerlNamer, PodNameFirstThenWeightedDefinitions) {
    expect_names(name_from_perl, {
        {"=head1 NAME\n\nMy::Module::Parser - parse the input\n\nsub run_all {}\n", "My-Module-Parser"},
        {"=head1 NAME\n\n" + std::string(61, 'x') + "\nsub tidy {}\n", "tidy"},
        {"=head1 NAME\n\n=head1 DESCRIPTION\n", "=head1 DESCRIPTION"},
        {"=head1 NAME Foo\nsub tidy {}\n", "tidy"},
        {"sub new {\n}\nsub _build {\n}\nsub process_order {\n}\n", "process_order"},
        {"sub BEGIN {}\nsub DESTROY {}\nsub Main {}\n", "Main"},
        {"subtest 'parses dates' => sub {\n};\n", "parses dates"},
        {"package Acme::Shop::Cart;\n", "Shop-Cart"},
        {"package main;\n", std::nullopt},
        {"use Data::Dumper;\n", "Dumper"},
        {"use File::Path;\nuse POSIX;\nuse strict;\n", std::nullopt},
        {"sub new {}\nsub init {}\nsub import {}\nsub BEGIN {}\nsub late_one {}\n", std::nullopt},
        {"use Foo::;\n", ""},
    });
}

// A project name loses its group, so org.example/billing-api gives billing-api. A namespace gives
// its last segment: core and config are accepted, while main and util are passed over, which lets
// parse-line through. A record beats a function above it but has to start with a capital, and the
// record Main is skipped in favour of parse. A def comes behind the namespace.
TEST(ClojureNamer, ProjectFirstThenDefinitionsByWeight) {
    expect_names(name_from_clojure, {
        {"(defproject org.example/billing-api \"1.0\"", "billing-api"},
        {"(defproject billing \"1.0\"", "billing"},
        {"(defproject org.example/ \"1.0\"", ""},
        {"(ns acme.billing.core)\n", "core"},
        {"(ns acme.tool.main)\n(defn -main [& args])\n", std::nullopt},
        {"(ns acme.util)\n(defn parse-line [s])\n", "parse-line"},
        {"(defn tidy [])\n(defrecord Invoice [id total])\n", "Invoice"},
        {"(defrecord invoice [id])\n", std::nullopt},
        {"(deftest test [])\n(deftest parses-dates [])\n", "parses-dates"},
        {"(defn- tidy [])\n", "tidy"},
        {"(ns acme.config)\n(def settings {})\n", "config"},
        {"(def settings {})\n", "settings"},
        {"(defn run [])\n(def x 1)\n", "run"},
        {"(defrecord Main [])\n(defn parse [])\n", "parse"},
        {"(defn a1 [])\n(defn a2 [])\n(defn a3 [])\n(defmacro m [])\n", "m"},
    });
}

// Known sheets get fixed names before anything else is read, and normalize wins when tailwind is
// present too. Header labels are case-sensitive: Theme: names the sheet, but theme: is ignored and
// #cart takes over. Three ids are tried, so app, main and sidebar hide checkout, and the class
// card is used instead. Selectors have to begin at the start of the line.
TEST(StylesheetNamer, KnownSheetsHeaderCommentThenSelectors) {
    expect_names(name_from_css, {
        {"/* based on normalize.css */\n#cart {}\n", "normalize"},
        {"/* Eric Meyer's reset */\n", "css-reset"},
        {"@tailwind utilities;\n", "tailwind-base"},
        {"/* normalize.css */\n@tailwind base;\n", "normalize"},
        {"/* Theme: Dark Mode */\n#cart {}\n", "Dark Mode"},
        {"/** Component: Button */\n", "Button"},
        {"/* theme: Dark */\n#cart {}\n", "cart"},
        {"/* File: a */\n", "a"},
        {"/* Section:      */\n#cart {}\n", ""},
        {"#app {}\n#main {}\n#sidebar {}\n#checkout {}\n.card {}\n", "card"},
        {"#Main {}\n", "Main"},
        {"  #cart {}\n", std::nullopt},
        {"#app { }\n@keyframes app {}\n", std::nullopt},
        {"@keyframes fadeIn {}\n", "fadeIn"},
        {".btn-primary {}\n", "btn-primary"},
        {".wrapper {}\n.container {}\n.card {}\n", "card"},
        {"nav\n  color: red\n", std::nullopt},
    });
    // The general stylesheet entry point has to read the same header comment as the CSS namer.
    EXPECT_EQ(name_from_stylesheet("/* Theme: Dark Mode */"), "Dark Mode");
}

// A parent template decides even when a macro stands before it. Its directory and its last
// extension are dropped, so layouts/base.html gives extends-base but base.html.j2 keeps base.html.
// Blocks come last, with content passed over for sidebar.
TEST(JinjaNamer, ParentTemplateThenMacroThenBlock) {
    expect_names(name_from_jinja, {
        {"{% extends \"layouts/base.html\" %}", "extends-base"},
        {"{%- extends 'admin/page.jinja2' -%}", "extends-page"},
        {"{% extends \"base.html.j2\" %}", "extends-base.html"},
        {"{% macro field(x) %}{% endmacro %}\n{% extends \"base.html\" %}", "extends-base"},
        {"{% macro render_field(x) %}", "render_field"},
        {"{% block content %}{% block sidebar %}", "sidebar"},
    });
    // Only the first three blocks count; with none usable, the markup namer decides.
    std::string_view generic = "{% block content %}{% block title %}{% block head %}{% block sidebar %}";
    // content, title and head fill the three places, which leaves sidebar out. The result is
    // compared with what name_from_markup returns, so this test does not break when that namer
    // changes its answer.
    EXPECT_EQ(name_from_jinja(generic), name_from_markup(generic));
    EXPECT_NE(name_from_jinja(generic), std::optional<std::string>("sidebar"));
}

// Help text comes first, but a synopsis of blanks gives nothing. Function names have to start the
// line, so Indented is not seen and the variable Path is used; Main is skipped as generic.
// Variables need a leading capital, and ErrorActionPreference is passed over because it is a
// setting of the shell itself.
TEST(PowershellNamer, HelpTextThenFunctionsThenVariables) {
    expect_names(name_from_powershell, {
        {"# help\n.SYNOPSIS\nRotate the log files\n", "Rotate the log files"},
        {"<#\n.synopsis\nRotate logs\n.DESCRIPTION\nMore\n#>", "Rotate logs\n.DESCRIPTION\nMore\n#>"},
        {".SYNOPSIS\nab\n.DESCRIPTION\nCleans temporary files\n", "ab\n.DESCRIPTION\nCleans temporary files"},
        {".SYNOPSIS\n     \n", std::nullopt},
        {"function Main {}\nfunction Get-Report {}\n", "Get-Report"},
        {"  function Indented {}\n$Path = 1\n", "Path"},
        {"$ErrorActionPreference = 'Stop'\n$Path = 'x'\n", "Path"},
        {"$path = 1\n$name = 2\n", std::nullopt},
    });
}

// A placeholder server name passes the choice on: _ leads to the upstream, localhost to the port.
// Just the first server_name is asked, so real.example after _ is not found. Locations are the
// last source; the bare / is skipped, and slashes inside a path become hyphens, so /api/v1/ gives
// api-v1.
TEST(NginxNamer, ServerNameUpstreamPortThenLocation) {
    expect_names(name_from_nginx, {
        {"server_name shop.example.com;\n", "shop.example.com"},
        {"server_name _;\nupstream backend_pool {\n}\n", "backend_pool"},
        {"server_name localhost;\nlisten 8080;\n", "nginx-8080"},
        {"server_name _;\nserver_name real.example;\n", std::nullopt},
        {"# myupstream backend\n", "backend"},
        {"location / {\n}\nlocation /static/ {\n}\n", "static"},
        {"location ~ /api/v1/ {\n}\n", "api-v1"},
        {"location // {\n}\nlocation /late {\n}\n", ""},
    });
}
