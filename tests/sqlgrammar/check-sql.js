#!/usr/bin/env node
// check-sql.js: parses SQL texts with a real grammar and reports the first
// syntax error of each.
//
// The drivers' tests use it to prove that every text a driver sends is
// valid SQL of its database: T-SQL (SQL Server) or PL/SQL (Oracle), with
// the community grammars that the npm package antlr4ts-sql carries.
//
// Usage: node check-sql.js <tsql|plsql> [--odbc] [--batch] [file]
//   file     the input; standard input when missing.
//   --batch  the input holds many texts, separated by NUL characters, and
//            all of them are parsed in this one run (one node start for a
//            whole test suite keeps the tests cheap).  Without it the whole
//            input is one text.
//   --odbc   the texts are what an application hands an ODBC driver: the
//            driver turns each call escape "{ CALL name(a, b) }" into
//            "EXEC name a, b" and each parameter "?" outside a literal into
//            a numbered variable (@P1, @P2, ...) before the server sees
//            the text, and so does this script before parsing (tsql only).
//
// Output: one line per text, in input order:
//   <index>\tok
//   <index>\terror\t<line>\t<column>\t<message>
// where line counts from 1 and column from 0 (the grammar's own counting)
// and the message stays on one line.  The exit status is 0 when every text
// parses, 1 when one does not, 2 when the tool cannot run (usage, missing
// packages, unreadable input).
'use strict';

// The parsers' rule functions for names (id_expression, quoted_string,
// variable_name of PL/SQL) are switches over thousands of tokens: V8's
// optimising compiler spends twenty seconds and more on each, in threads
// the process then waits for at its exit, for no gain in the parse.
// Leaving functions of that size to the interpreter makes a run of two
// hundred texts take seconds instead of more than a minute.
require('v8').setFlagsFromString('--max-optimized-bytecode-size=8000');

const fs = require('fs');

function usage(aMessage) {
    process.stderr.write(`check-sql: ${aMessage}\n` +
        'usage: node check-sql.js <tsql|plsql> [--odbc] [--batch] [file]\n');
    process.exit(2);
}

// The lexer and parser of one dialect.  Only that dialect's grammar is
// loaded: the package's index loads all four, which doubles the start-up.
const grammarFiles = {
    tsql: {dir: 'tsql', lexer: 'TSqlLexer', parser: 'TSqlParser', rule: 'tsql_file'},
    plsql: {dir: 'plsql', lexer: 'PlSqlLexer', parser: 'PlSqlParser', rule: 'sql_script'},
};

function loadGrammar(aDialect) {
    const files = grammarFiles[aDialect];
    const base = 'antlr4ts-sql/dist/src/';
    try {
        return {
            antlr: require('antlr4ts'),
            CaseChangingStream: require(base + 'models/CaseChangingStream').CaseChangingStream,
            Lexer: require(`${base}grammar-output/${files.dir}/${files.lexer}`)[files.lexer],
            Parser: require(`${base}grammar-output/${files.dir}/${files.parser}`)[files.parser],
            rule: files.rule,
        };
    } catch (error) {
        process.stderr.write('check-sql: the npm packages are missing (run scripts/install-deps): ' +
            error.message.split('\n')[0] + '\n');
        process.exit(2);
    }
}

// The text with every "?" outside a quoted literal made a numbered
// variable, and every ODBC call escape written as the EXEC statement the
// driver sends in its place.
function asSentByOdbc(aText) {
    let number = 0;
    let out = '';
    let inLiteral = false;
    for (const c of aText) {
        if (c === '\'') inLiteral = !inLiteral;
        if (c === '?' && !inLiteral) {
            out += `@P${++number}`;
        } else {
            out += c;
        }
    }
    return out.replace(/^\s*\{\s*CALL\s+([^\s(]+)\s*(?:\(([\s\S]*)\))?\s*\}\s*$/i,
        (aMatch, aName, anArguments) => `EXEC ${aName}${anArguments ? ' ' + anArguments : ''}`);
}

// The first syntax error of one text, or null.  Both grammars expect
// upper-case keywords, so the lexer reads through an upper-casing stream,
// as the package's own front end does.
function firstError(aGrammar, aText) {
    let first = null;
    const listener = {
        syntaxError(aRecognizer, aSymbol, aLine, aColumn, aMessage) {
            if (first === null) {
                first = {line: aLine, column: aColumn,
                         message: `${aMessage} (near "${excerpt(aText, aLine, aColumn)}")`};
            }
        },
    };
    const {antlr, CaseChangingStream, Lexer, Parser, rule} = aGrammar;
    const lexer = new Lexer(new CaseChangingStream(new antlr.ANTLRInputStream(aText), true));
    lexer.removeErrorListeners();
    lexer.addErrorListener(listener);
    const parser = new Parser(new antlr.CommonTokenStream(lexer));
    parser.removeErrorListeners();
    parser.addErrorListener(listener);
    parser[rule]();
    return first;
}

// Up to 30 characters of the text from the given line and column: the
// grammar's own message names the offending token by a text that the
// case-folding input stream leaves empty.
function excerpt(aText, aLine, aColumn) {
    const line = aText.split('\n')[aLine - 1] || '';
    return line.slice(aColumn, aColumn + 30);
}

function oneLine(aMessage) {
    const flat = aMessage.replace(/\s+/g, ' ');
    return flat.length > 300 ? flat.slice(0, 300) + ' ...' : flat;
}

function main(anArguments) {
    const positional = anArguments.filter((a) => !a.startsWith('--'));
    const flags = new Set(anArguments.filter((a) => a.startsWith('--')));
    for (const flag of flags) {
        if (flag !== '--odbc' && flag !== '--batch') usage(`unknown option ${flag}`);
    }
    if (positional.length < 1 || positional.length > 2) usage('a dialect is needed');
    if (!(positional[0] in grammarFiles)) usage(`unknown dialect ${positional[0]}`);
    const grammar = loadGrammar(positional[0]);
    if (flags.has('--odbc') && positional[0] !== 'tsql') usage('--odbc is for tsql only');

    let input;
    try {
        input = fs.readFileSync(positional.length === 2 ? positional[1] : 0, 'utf8');
    } catch (error) {
        usage(`cannot read the input: ${error.message}`);
    }
    const texts = flags.has('--batch') ? input.split('\0') : [input];
    let failed = false;
    // A suite sends the same text many times (each insert of a class, each
    // run of a sweep): the grammar reads each text once.
    const seen = new Map();
    const lines = texts.map((text, index) => {
        const parsed = flags.has('--odbc') ? asSentByOdbc(text) : text;
        if (!seen.has(parsed)) seen.set(parsed, firstError(grammar, parsed));
        const error = seen.get(parsed);
        if (error === null) return `${index}\tok`;
        failed = true;
        return `${index}\terror\t${error.line}\t${error.column}\t${oneLine(error.message)}`;
    });
    process.stdout.write(lines.join('\n') + '\n');
    process.exitCode = failed ? 1 : 0;
}

main(process.argv.slice(2));
