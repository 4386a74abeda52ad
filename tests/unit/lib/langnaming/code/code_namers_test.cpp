/*
 * Pins which name each source-language namer pulls out of a snippet, and which declaration it
 * prefers when several are present. Every test hands expect_names one namer and a table whose rows
 * pair a snippet with the expected name, or with std::nullopt where the snippet must give none.
 * Many rows set two candidates against each other, so the order of lines inside a snippet is part
 * of the case and must survive edits. The tests share no state, and the names passed over differ
 * by language: run names a C file but is skipped in Go.
 */
#include <gtest/gtest.h>

#include "extractors.h"
#include "unit/lib/langnaming/naming_cases.h"

using namespace vornalith::langnaming;

// A defineConfig call is named by its name or filename entry, and by defineConfig itself when it
// has neither. CommonJS exports drop main and join what is left with a hyphen, so main, parseArgs,
// formatDate gives parseArgs-formatDate. In the five-export row main, run, init and start use up
// the four places, which leaves nothing to name the file by. A class beats a function that stands
// before it, as Store and helper show.
TEST(JavascriptNamer, FollowsConfigurationComponentCommonJsAndExports) {
    expect_names(name_from_javascript, {
        {"export default defineConfig({ name: 'docs-site', plugins: [] })", "docs-site"},
        {"export default defineConfig({\n  filename: 'bundle.js',\n})", "bundle.js"},
        {"export default defineConfig({ plugins: [vue()] })", "defineConfig"},
        {"module.exports = { extends: [\"a\"], rules: {} }", std::nullopt},
        {"import React from \"react\";\nexport default function App() {\n}", "App"},
        {"import React from 'react';\nconst Header = (props) => <h1/>;\n", "Header"},
        {"module.exports = class Queue {}", "Queue"},
        {"exports.main = run;\nexports.parseArgs = parse;\nexports.formatDate = fmt;", "parseArgs-formatDate"},
        // A fifth named export is never looked at.
        {"exports.main = a;\nexports.run = b;\nexports.init = c;\nexports.start = d;\nexports.load = e;",
         std::nullopt},
        {"export function main() {}\nexport function loadUser() {}", "loadUser"},
        {"function helper() {}\nclass Store {}", "Store"},
        {"", std::nullopt},
        {"  \n\t", std::nullopt},
    });
}

// The kind of a declaration outranks its position: class Store wins although interface UserProfile
// comes first. An arrow function and a React.FC annotation both lead to the name of their const,
// and the JSX tag Button in the second row is not mistaken for it. A plain typed const such as
// limit is still enough when nothing else is there.
TEST(TypescriptNamer, PrefersComponentsThenDeclarationsInListOrder) {
    expect_names(name_from_typescript, {
        {"export interface UserProfile {\n}\nexport class Store {\n}", "Store"},
        {"<Button onClick={go}/>\nconst Toolbar = () =>\n", "Toolbar"},
        {"const Panel: React.FC<Props> = (p) => null;\n", "Panel"},
        {"export type Route = string;\n", "Route"},
        {"declare namespace Express {}\n", "Express"},
        {"const limit: number = 3;\n", "limit"},
        {"", std::nullopt},
    });
}

// main and run are passed over, so the second row falls through to the import and takes the last
// segment of os.path. An __all__ list beats the function below it and gives its first entry,
// Parser. A top-level def also beats a class nested inside it. Of a docstring just the first line
// with text counts: Misc is refused and the longer line after it is not tried, while a line of 90
// characters is refused as well.
TEST(PythonNamer, RanksDeclarationsThenImportsThenDocstring) {
    expect_names(name_from_python, {
        {"class Test:\n    pass\ndef main():\n    pass\n", "Test"},
        {"from os.path import join\ndef main():\n    pass\ndef run():\n    pass\n", "path"},
        {"from . import views\nfrom a import b\n", std::nullopt},
        {"__all__ = [\"Parser\", \"parse\", \"main\"]\ndef parse():\n    pass\n", "Parser"},
        {"@dataclass\nclass Point:\n    x: int\n", "Point"},
        {"def outer():\n    class Inner:\n        pass\n", "outer"},
        {"#!/usr/bin/env python3\n\n\"\"\"Tools for resizing images.\"\"\"\n", "Tools for resizing images."},
        {"\"\"\"\nResize images in bulk.\nMore text.\n\"\"\"\n", "Resize images in bulk."},
        {"\"\"\"Misc\nA longer description follows here.\"\"\"\n", std::nullopt},
        {"\"\"\"" + std::string(90, 'x') + "\"\"\"", std::nullopt},
        {"", std::nullopt},
    });
}

TEST(RustNamer, TriesItemKindsInOrderThenInnerDocComment) {
    expect_names(name_from_rust, {
        {"pub struct Config {\n}\npub mod parser;\n", "parser"},
        {"pub(super) struct Cache;\n", "Cache"},
        {"struct Cache;\n", std::nullopt},
        {"impl Display for Point {\n}\n", "Display"},
        {"pub const MAX_LEN: usize = 8;\n", "MAX_LEN"},
        {"pub const N: usize = 8;\n", std::nullopt},
        {"#![deny(missing_docs)]\n\n//! Io\n//! Fast tokenizer for config files\nfn main() {}\n",
         "Fast tokenizer for config files"},
        {"use std::io;\n//! Fast tokenizer for config files\n", std::nullopt},
        {std::string(20, '\n') + "//! Fast tokenizer for config files\n", std::nullopt},
    });
}

// A package name loses its leading com and joins the rest, so com.acme.util becomes acme-util, but
// a class beats it with or without public. Even the one-letter class X outranks the method
// loadUsers inside it. Without a class, start is passed over and countRows is taken in spite of
// its protected modifier. A static import names the class that holds the member, hence Assert and
// not assertEquals.
TEST(JavaNamer, WeighsTypesPackagesAndImportsBeforeMethods) {
    expect_names(name_from_java, {
        {"package com.acme.util;\n", "acme-util"},
        {"package com.example;\npublic class Main {\n}\n", "Main"},
        {"package app;\nclass Helper {}\n", "Helper"},
        {"package app;\nclass X {\n    public static void start() {}\n    public List<String> loadUsers() {}\n}\n",
         "X"},
        {"package app;\n    public void start() {}\n    protected int countRows() {}\n", "countRows"},
        {"import static org.junit.Assert.assertEquals;\n", "Assert"},
    });
}

// Build scripts and ordinary sources share this namer, so the rows cover both. In a script the
// project name x is passed over for the description, a plugin id gives its last segment
// (org.jetbrains.kotlin.jvm becomes jvm), and a project path does too (:core:model becomes model),
// while the external dependency a:b:1 gives nothing. A script block without a usable name still
// lets declarations speak, as Widget shows.
TEST(KotlinNamer, NamesBuildScriptsByProjectAndSourcesByDeclarations) {
    // In sources, a file-level JvmName beats the class below it, and an extension function drops
    // its receiver, so String.toSlug gives toSlug. The lifecycle method onCreate never names a
    // file, even alone. The skip list is case-sensitive: main is passed over in the last row, but
    // Main is accepted.
    expect_names(name_from_kotlin, {
        {"plugins {\n}\nrootProject.name = \"x\"\ndescription = \"Shared billing client\"\n",
         "Shared billing client"},
        {"rootProject.name = \"inventory\"\ninclude(\":app\")\n", "inventory"},
        {"plugins {\n    id(\"org.jetbrains.kotlin.jvm\")\n    id(\"application\")\n}\n", "jvm"},
        {"tasks.register(\"clean\")\ntasks.register<Copy>(\"bundleAssets\")\n", "bundleAssets"},
        {"dependencies {\n    implementation(project(\":core:model\"))\n}\n", "model"},
        {"dependencies {\n    implementation(\"a:b:1\")\n}\n", std::nullopt},
        {"dependencies {\n}\nclass Widget\n", "Widget"},
        {"class MainActivity : AppCompatActivity() {\n    override fun onCreate(b: Bundle?) {}\n}\n", "MainActivity"},
        {"fun onCreate() {}\n", std::nullopt},
        {"@file:JvmName(\"StringUtils\")\nclass Other\n", "StringUtils"},
        {"@Composable fun ProfileCard(user: User) {}\n", "ProfileCard"},
        {"fun String.toSlug(): String = this\n", "toSlug"},
        {"plugins {\n}\nfun main() {}\nfun Main() {}\n", "Main"},
    });
}

// The object name Main is accepted here, while apply and unapply are passed over; the latter gives
// no name even when it stands alone. A usable def such as total beats the package, but a def
// nested in class A loses to the class. With two package clauses the first one decides by its last
// segment, so com.shop followed by checkout gives shop. An indented type alias still counts.
TEST(ScalaNamer, RanksAgainstItsIgnoreList) {
    expect_names(name_from_scala, {
        {"case class Order(id: Long)\n", "Order"},
        {"object Main extends App\ndef main(args: Array[String]) = ()\n", "Main"},
        {"package com.shop.checkout\ndef apply() = 1\ndef total() = 2\n", "total"},
        {"package object utils\n", "utils"},
        {"sealed trait Shape\ncase object Circle extends Shape\n", "Shape"},
        {"class A {\n  def inner() = 1\n}\n", "A"},
        {"package com.shop\npackage checkout\n", "shop"},
        {"  type Key = String\n", "Key"},
        {"def unapply(s: String) = None\n", std::nullopt},
    });
}

// An unexported type loses to a package with a telling name (store), but package main carries
// none, so functions are tried next and run is skipped for boot. Kind and export status outrank
// position: type Config beats the earlier var, and Save beats the earlier save. With no
// declaration left, the first comment line of the file is used, whatever it is about, and a
// leading Package is cut from it: Package main runs the sync job. becomes main runs the sync job.
// A line of over 90 characters gives nothing.
TEST(GoNamer, PrefersExportedDeclarationsThenPackageDocComment) {
    expect_names(name_from_go, {
        {"package main\n\nfunc main() {\n}\n\nfunc parseFlags() {\n}\n", "parseFlags"},
        {"package x\ntype Server struct {\n}\n", "Server"},
        {"package store\ntype server struct {\n}\n", "store"},
        {"package main\ntype server struct {\n}\nfunc run() {}\nfunc boot() {}\n", "boot"},
        {"package main\ntype Handler func(w Writer)\n", "Handler"},
        {"package main\nvar ErrNotFound = errors.New(\"x\")\ntype Config struct {}\n", "Config"},
        {"package main\nfunc (s *Store) save() {}\nfunc (s *Store) Save() {}\n", "Save"},
        {"// Package ratelimit implements token buckets.\npackage ratelimit\n", "ratelimit"},
        {"// Package main runs the sync job.\npackage main\n", "main runs the sync job."},
        {"// Copyright header line\n\n// Package main does things.\npackage main\n", "Copyright header line"},
        {"//go:build linux\n// Package main does things.\npackage main\n", "go:build linux"},
        {"// Package main " + std::string(90, 'x') + "\npackage main\n", std::nullopt},
    });
}

// A guard is lowered, loses its _H ending and gets hyphens, so MY_PARSER_H becomes my-parser. It
// has to be in capitals with no leading underscore; otherwise struct token names the file. Macros
// are tried three deep: MAX and CONFIG_H are passed over and MAX_SIZE, the third, is taken, but
// BUFFER_SIZE in fourth place behind MAX, MIN and LEN is not reached. A named struct beats a
// typedef name that stands before it.
TEST(CNamer, IncludeGuardDecidesElseHeaviestDeclaration) {
    expect_names(name_from_c, {
        {"#ifndef MY_PARSER_H\nstruct token;\n", "my-parser"},
        {"#ifndef FOO_H_\n", "foo"},
        {"#ifndef USE_HASH\n", "use"},
        {"#ifndef my_parser_h\nstruct token;\n", "token"},
        {"#ifndef _MY_PARSER_H\nstruct token;\n", "token"},
        {"#define MAX 10\n#define CONFIG_H\n#define MAX_SIZE 10\n", "MAX_SIZE"},
        {"#define MAX 1\n#define MIN 2\n#define LEN 3\n#define BUFFER_SIZE 4\n", std::nullopt},
        {"typedef struct {\n  int x;\n} Point;\nstruct point {\n};\n", "point"},
        {"enum Color { RED };\nunion Value { int i; };\n", "Color"},
        {"int main(void) {\n}\n", std::nullopt},
        {"static int run(void) {\n}\n", "run"},
        {"", std::nullopt},
    });
}

// The guard comes first, as in C, here with the _HPP ending. A class inside a namespace beats the
// namespace, and enum class Mode gives Mode rather than treating class as the name. A member
// defined outside its class, such as Parser::parse, does not count as a function, so that row has
// no name. Where main is the sole function, the namespace after it still gets its turn.
TEST(CppNamer, WeighsClassesOverNamespacesAndFunctions) {
    expect_names(name_from_cpp, {
        {"#ifndef UTILS_HPP\nclass Parser {};\n", "utils"},
        {"namespace app {\nclass Parser {};\n}\n", "Parser"},
        {"enum class Mode { A };\n", "Mode"},
        {"void render_frame(int n) {\n}\n", "render_frame"},
        {"std::string Parser::parse(const std::string& s) {\n}\n", std::nullopt},
        {"int main() {\n}\nnamespace tools {}\n", "tools"},
    });
}

// Both namespace forms, with a semicolon or a brace, give the last segment. Program and Main are
// skipped, but a method behind them is still found, even with a nested generic return type as in
// GetUser. Types have to start with a capital, so widget gives nothing. Test, Tests, App and Main
// fill the places that are looked at, and Invoice in fifth place comes too late.
TEST(CsharpNamer, SkipsItsIgnoredNames) {
    expect_names(name_from_csharp, {
        {"namespace Billing.Api.Controllers;\n", "Controllers"},
        {"namespace Billing.Api.Controllers {\n}\n", "Controllers"},
        {"namespace Demo.Tests\n", std::nullopt},
        {"namespace Demo.\n", std::nullopt},
        {"class Program {\n    public static void Main(string[] args) {}\n}\n", std::nullopt},
        {"class Program {\n    public async Task<IActionResult> GetUser(int id) {}\n}\n", "GetUser"},
        {"namespace A.B;\npublic sealed partial class OrderService\n", "OrderService"},
        {"public record Person(string Name);\n", "Person"},
        {"class widget {}\n", std::nullopt},
        {"class Test {}\nclass Tests {}\nclass App {}\nclass Main {}\nclass Invoice {}\n", std::nullopt},
    });
}

// The fixed kinds are recognised by their opening construct and end the search: a gemspec gives
// its name entry even below the version, a migration gives its class, and RSpec.configure gives
// rspec-config in spite of a later describe. A Gemfile adds the first telling gem, so rails gives
// gemfile-rails. rake and bundler do not count, and pg in fourth place is no longer looked at,
// which leaves plain gemfile.
TEST(RubyNamer, FixedKindsFirstThenWeightedCandidates) {
    // Among the weighted candidates a description gives its first word (Build, User), and a
    // qualified constant gives its last part, so Api::V1::UsersController becomes UsersController.
    // Routes lose the leading slash, and the bare / and * are passed over for *path. Method names
    // keep their question mark. A class inside a module wins over the module, as Invoice and
    // Billing show.
    expect_names(name_from_ruby, {
        {"Gem::Specification.new do |spec|\n  spec.name = \"fast_json\"\n", "fast_json"},
        {"Gem::Specification.new do |spec|\n  spec.version = \"1.0\"\n  spec.name = 'fast_json'\n", "fast_json"},
        {"class CreateUsers < ActiveRecord::Migration[7.1]\nclass Other\n", "CreateUsers"},
        {"source \"https://rubygems.org\"\ngem \"rails\"\n", "gemfile-rails"},
        {"source 'https://rubygems.org'\ngem \"rake\"\ngem 'bundler'\n", "gemfile"},
        {"source 'https://rubygems.org'\ngem 'rake'\ngem 'bundler'\ngem 'rake'\ngem 'pg'\n", "gemfile"},
        {"RSpec.configure do |config|\nend\ndescribe User do\nend\n", "rspec-config"},
        {"desc \"Build the site\"\ntask :build do\nend\n", "Build"},
        {"task :deploy do\nend\n", "deploy"},
        {"task \"db:migrate\"\n", "db:migrate"},
        {"describe \"#call\" do\nend\n", "#call"},
        {"describe Admin::UserPolicy do\nend\n", "UserPolicy"},
        {"describe \"User login\" do\nend\n", "User"},
        {"get '/users/:id', to: 'users#show'\n", "users/:id"},
        {"get \"/\"\nget '*'\nget '*path'\n", "*path"},
        {"class Api::V1::UsersController < ApplicationController\n", "UsersController"},
        {"class Admin::\n  def self.call\n  end\n  def self.build_user\n  end\n", "build_user"},
        {"def valid?\nend\n", "valid?"},
        {"module Billing\n  class Invoice\n  end\nend\n", "Invoice"},
    });
}

// Modifiers such as final and readonly are allowed before class, and the class beats the namespace
// above it. A namespace alone gives its last segment unless that is Tests. One-letter classes are
// refused here, although the Java and Scala namers accept X and A. The indented method handle
// therefore leaves its snippet without a name.
TEST(PhpNamer, SeesOnlyDeclarationsAtLineStart) {
    expect_names(name_from_php, {
        {"namespace App\\Web\\Controllers;\nfinal class UserController extends Controller\n", "UserController"},
        {"namespace App\\Services;\n", "Services"},
        {"namespace App\\Tests;\n", std::nullopt},
        {"class AppServiceProvider extends ServiceProvider\n", "AppServiceProvider"},
        {"readonly class Point {}\n", "Point"},
        {"class A {}\n", std::nullopt},
        {"function render_page() {}\n", "render_page"},
        {"function main() {}\n", std::nullopt},
        {"class X {\n    public function handle() {}\n}\n", std::nullopt},
    });
}
