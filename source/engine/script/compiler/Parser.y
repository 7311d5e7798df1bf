/* Grammar of brul script files: imports, an optional class declaration and one actor declaration. */
%require "3.0"
%define api.prefix {brul}
%define api.token.prefix {P_}
%define api.location.type {SourcePosition}
%locations

%code requires {
#include "engine/script/compiler/ParserInternal.h"
#include "core/scanner/Token.h"
#define BRULLTYPE_IS_TRIVIAL 1
}

%code {
#include "engine/script/compiler/Parser.h"
#include "engine/script/compiler/parseActions.h"
#include "core/scanner/SymbolTable.h"
#include "engine/script/vm/ScriptType.h"

#define YYINITDEPTH PARSER_INITIAL_STACK
#define YYMAXDEPTH PARSER_MAX_STACK

// A rule's position is its first symbol's; an empty rule takes the current token's.
#define YYLLOC_DEFAULT(Current, Rhs, N) ((Current) = (N) ? YYRHSLOC(Rhs, 1) : brullloc)

static int brullex() { return parserNextToken(); }
static void brulerror(const char* message) { parserSyntaxError(message); }

namespace {
int typeCodeOf(const TokenValue& v) { return v.symbol ? v.symbol->data : TYPE_ERROR; }
const char* nameOf(const TokenValue& v) { return v.symbol ? v.symbol->name : ""; }

SyntaxNode* identNode(const SourcePosition& at, const TokenValue& v) {
  return makeNodeName(at, NODE_IDENTIFIER, nameOf(v));
}

SyntaxNode* strLiteral(const SourcePosition& at, const char* text) {
  return makeLiteralText(at, NODE_LITERAL, TYPE_STR, text);
}

// Negates an int or float literal in place.
void negateLiteral(SyntaxNode* literal) {
  if (literal->type && literal->type->code == TYPE_FLOAT)
    literal->setFloatValue(-literal->floatValue());
  else
    literal->value = int32_t(0u - uint32_t(literal->value));
}

bool isNumberLiteral(const SyntaxNode* n) {
  return n->kind == NODE_LITERAL && n->type && (n->type->code == TYPE_INT || n->type->code == TYPE_FLOAT);
}

// A declaration of a field or local, positioned at its name; an initialiser follows it as an assignment.
SyntaxNode* varDecl(const SourcePosition& modsAt, ModifierSet mods, int typeCode, SyntaxNode* classIdent,
                    const SourcePosition& nameAt, SyntaxNode* name, const SourcePosition* assignAt, SyntaxNode* init) {
  refuseModifiers(modsAt, ModifierSet{0, mods.duplicates});
  SyntaxNode* decl = makeVarDecl(modsAt, mods.bits, typeCode, classIdent, name);
  setNodePosition(decl, nameAt);
  if (init) decl->next = makeNode(*assignAt, NODE_ASSIGN, makeNodeName(nameAt, NODE_VAR, name->name), init);
  return decl;
}

SyntaxNode* binOp(const SourcePosition& at, int op, SyntaxNode* a, SyntaxNode* b) {
  return makeNodeAux(at, NODE_BIN_OP, op, a, b);
}
}  // namespace
}

%union {
  TokenValue token;
  SyntaxNode* node;
  NodeList list;
  ModifierSet mods;
  uint16_t bit;
}


%token TOK_IMPORT 258 TOK_ACTOR 259 TOK_EXTENDS 260 TOK_STATE 261 TOK_AUTO 262 TOK_CLASS 263
%token TOK_GADGET 264 TOK_PROP 265 TOK_ENTER 266 TOK_UPDATE 267 TOK_LEAVE 268 TOK_BEGIN_SESSION 269
%token TOK_END_SESSION 270 TOK_RESTART_SESSION 271 vreturn 272 areturn 273 TOK_AND_AND 274 TOK_OR_OR 275
%token TOK_SHL 276 TOK_SHR 277 TOK_USHR 278 TOK_EQ 279 TOK_NE 280 TOK_LE 281
%token TOK_GE 282 TOK_LT 283 TOK_GT 284 TOK_IF 285 TOK_ELSE 286 TOK_TRUE 287
%token TOK_FALSE 288 TOK_NULL 289 TOK_VOID 290 TOK_WHILE 291 TOK_FOR 292 TOK_DEFAULT 293
%token TOK_TERMINAL 294 TOK_PERSISTENT 295 TOK_SIMULATED 296 TOK_EDITABLE 297 TOK_OVERRIDDEN 298 TOK_FINAL 299
%token TOK_LATENT 300 TOK_SESSION 301 TOK_SHIFT 302 TOK_SUCC_OF 303 TOK_PRED_OF 304 TOK_YIELD 305
%token TOK_OWNER 306 TOK_NODE 307 TOK_MODEL_NODE 308 TOK_AFTER 309 TOK_SUPER 310 TOK_WHEN 311
%token TOK_HANDLE 312 TOK_SIGNAL 313 TOK_SEND 314 TOK_INITIAL 315 TOK_DEC 316 TOK_INC 317
%token TOK_NEW 318 TOK_FUNCTION 319
%token <token> FLOAT_LITERAL 320 INT_LITERAL 321 STRING_LITERAL 322 IDENTIFIER 323 TYPE_NAME 324

%left TOK_OR_OR
%left TOK_AND_AND
%left '|'
%left '^'
%left '&'
%left TOK_EQ TOK_NE
%left TOK_LT TOK_GT TOK_LE TOK_GE
%left TOK_SHL TOK_SHR TOK_USHR
%left '+' '-'
%left '*' '/' '%'
%precedence UNARY
%precedence LOWER_THAN_ELSE
%precedence TOK_ELSE

%type <node> ident import-decl class-decl actor-decl extends dotted-name state-decl state-extends anim
%type <node> actor-body class-body state-body state-path state-ref enter-block update-block leave-block
%type <node> begin-session-block end-session-block restart-session-block function-decl function param
%type <node> body statement blend blend-num for-part expr-opt float-lit int-lit string-lit bool-lit null-lit
%type <node> call lvalue expr when-handler handle-handler gadget-decl setting prop-stmt const-value
%type <node> ref-decl model-node-decl initial-block initial-entry member-stmt state-item actor-item
%type <list> imports actor-items class-items state-items params statements args settings initial-entries
%type <list> blend-nums
%type <mods> modifiers
%type <bit> modifier

%expect 20
%start script-file

%%

script-file:
    imports class-decl actor-decl  { parserSetRoot(listAppend($1, $3).first, $2); }
  | imports actor-decl             { parserSetRoot(listAppend($1, $2).first, nullptr); }
  | imports actor-decl error       {
      if (yynerrs == 1) parserReportAt(@3, "junk at the end of file.");
    }
  ;

ident: IDENTIFIER  { $$ = identNode(@1, $1); } ;

imports:
    %empty               { $$ = NodeList{nullptr, nullptr}; }
  | imports import-decl  { $$ = listAppend($1, $2); }
  ;

import-decl: TOK_IMPORT dotted-name  { $$ = makeNode(@1, NODE_IMPORT, $2); } ;

class-decl:
    modifiers TOK_CLASS ident extends class-body {
      $$ = makeNode(@2, NODE_ACTOR, $3, $4, nullptr, $5);
      $$->setModifiers(takeModifiers(@2, $1, MOD_PERSISTENT | MOD_SIMULATED, "actor"));
    }
  ;

actor-decl:
    modifiers TOK_ACTOR ident extends actor-body {
      $$ = makeNode(@2, NODE_ACTOR, $3, $4, nullptr, $5);
      $$->setModifiers(takeModifiers(@2, $1, MOD_PERSISTENT | MOD_SIMULATED, "actor"));
    }
  ;

extends:
    %empty                   { $$ = nullptr; }
  | TOK_EXTENDS dotted-name  { $$ = $2; }
  ;

dotted-name:
    ident                  { $$ = $1; }
  | dotted-name '.' ident  { $$ = appendSibling($1, $3); }
  ;

state-decl:
    modifiers TOK_STATE ident state-extends anim state-body {
      $$ = makeNode(@2, NODE_STATE, $3, $4, $5, $6);
      $$->setModifiers(takeModifiers(@2, $1, MOD_DEFAULT | MOD_TERMINAL | MOD_OVERRIDDEN | MOD_FINAL, "state"));
    }
  ;

state-extends:
    %empty                  { $$ = nullptr; }
  | TOK_EXTENDS state-path  { $$ = $2; }
  ;

anim:
    %empty                   { $$ = nullptr; }
  | '(' ')'                  { $$ = strLiteral(@1, parserIntern(".")); }
  | '(' TOK_AUTO ')'         { $$ = strLiteral(@1, parserIntern(".")); }
  | '(' string-lit ')'       { $$ = $2; }
  ;

modifiers:
    %empty              { $$ = ModifierSet{0, 0}; }
  | modifiers modifier  { $$ = ModifierSet{uint16_t($1.bits | $2), uint16_t($1.duplicates | ($1.bits & $2))}; }
  ;

modifier:
    TOK_DEFAULT     { $$ = MOD_DEFAULT; }
  | TOK_TERMINAL    { $$ = MOD_TERMINAL; }
  | TOK_PERSISTENT  { $$ = MOD_PERSISTENT; }
  | TOK_SIMULATED   { $$ = MOD_SIMULATED; }
  | TOK_EDITABLE    { $$ = MOD_EDITABLE; }
  | TOK_OVERRIDDEN  { $$ = MOD_OVERRIDDEN; }
  | TOK_FINAL       { $$ = MOD_FINAL; }
  | TOK_LATENT      { $$ = MOD_LATENT; }
  | TOK_SESSION     { $$ = MOD_SESSION; }
  ;

actor-body: '{' actor-items '}'  { $$ = $2.first; } ;

actor-items:
    %empty                  { $$ = NodeList{nullptr, nullptr}; }
  | actor-items actor-item  { $$ = listAppend($1, $2); }
  ;

actor-item: state-item | initial-block ;

class-body: '{' class-items '}'  { $$ = $2.first; } ;

class-items:
    %empty                   { $$ = NodeList{nullptr, nullptr}; }
  | class-items member-stmt  { $$ = listAppend($1, $2); }
  ;

state-body: '{' state-items '}'  { $$ = $2.first; } ;

state-items:
    %empty                  { $$ = NodeList{nullptr, nullptr}; }
  | state-items state-item  { $$ = listAppend($1, $2); }
  ;

state-item:
    member-stmt
  | enter-block
  | update-block
  | leave-block
  | begin-session-block
  | end-session-block
  | restart-session-block
  | gadget-decl
  | when-handler
  | handle-handler
  | prop-stmt
  | function-decl
  | state-decl
  ;

member-stmt: statement ;

state-path:
    state-ref                     { $$ = $1; }
  | state-path ':' ':' state-ref  { $$ = appendSibling($1, $4); }
  ;

state-ref:
    ident                  { $$ = $1; }
  | TOK_SUCC_OF state-ref  { $$ = $2; $$->value += 1; setNodePosition($$, @1); }
  | TOK_PRED_OF state-ref  { $$ = $2; $$->value -= 1; setNodePosition($$, @1); }
  ;

enter-block: TOK_ENTER void-mark body  { $$ = makeNode(@1, NODE_ENTER_FN, nullptr, nullptr, nullptr, $3); } ;
update-block: TOK_UPDATE void-mark body  { $$ = makeNode(@1, NODE_UPDATE_FN, nullptr, nullptr, nullptr, $3); } ;
leave-block: TOK_LEAVE void-mark body  { $$ = makeNode(@1, NODE_LEAVE_FN, nullptr, nullptr, nullptr, $3); } ;
begin-session-block:
    TOK_BEGIN_SESSION void-mark body  { $$ = makeNode(@1, NODE_BEGIN_FN, nullptr, nullptr, nullptr, $3); } ;
end-session-block:
    TOK_END_SESSION void-mark body  { $$ = makeNode(@1, NODE_END_FN, nullptr, nullptr, nullptr, $3); } ;
restart-session-block:
    TOK_RESTART_SESSION void-mark body  { $$ = makeNode(@1, NODE_RESTART_FN, nullptr, nullptr, nullptr, $3); } ;

function-decl:
    TOK_FUNCTION function  { $$ = $2; }
  | function               { $$ = $1; }
  ;

function:
    modifiers TYPE_NAME ident '(' params ')' value-mark body {
      $$ = initNode(@3, NODE_REGULAR_FN, typeCodeOf($2), nullptr, $3, $5.first, $8);
      $$->setModifiers(takeModifiers(@2, $1, MOD_OVERRIDDEN | MOD_FINAL | MOD_LATENT, "fn"));
    }
  | modifiers ident ident '(' params ')' value-mark body {
      $$ = makeNode(@3, NODE_REGULAR_FN, $2, $3, $5.first, $8);
      $$->setModifiers(takeModifiers(@2, $1, MOD_OVERRIDDEN | MOD_FINAL | MOD_LATENT, "fn"));
    }
  | modifiers TOK_VOID ident '(' params ')' void-mark body {
      $$ = makeNode(@3, NODE_REGULAR_FN, nullptr, $3, $5.first, $8);
      $$->setModifiers(takeModifiers(@2, $1, MOD_OVERRIDDEN | MOD_FINAL | MOD_LATENT, "fn"));
    }
  ;

value-mark: %empty  { setReturnToken(areturn); } ;
void-mark: %empty  { setReturnToken(vreturn); } ;

params:
    %empty            { $$ = NodeList{nullptr, nullptr}; }
  | param             { $$ = listAppend(NodeList{nullptr, nullptr}, $1); }
  | params ',' param  { $$ = listAppend($1, $3); }
  ;

param:
    TYPE_NAME ident  { $$ = initNode(@2, NODE_PARAM, typeCodeOf($1), nullptr, $2); }
  | TYPE_NAME error  {
      parserReportAt(@2, "missing identifier after '%s'.", nameOf($1));
      yyerrok;
      $$ = nullptr;
    }
  | ident ident      { $$ = makeNode(@2, NODE_PARAM, $1, $2); }
  | ident error      {
      parserReportAt(@2, "missing identifier after '%s'.", $1->name);
      yyerrok;
      $$ = nullptr;
    }
  ;

body: statement  { $$ = $1; } ;

statements:
    %empty                { $$ = NodeList{nullptr, nullptr}; }
  | statements statement  { $$ = listAppend($1, $2); }
  ;

statement:
    ref-decl
  | model-node-decl
  | '{' statements '}'  { $$ = makeNode(@1, NODE_BLOCK, $2.first); }
  | expr                { $$ = $1; }
  | areturn expr        { $$ = makeNode(@1, NODE_RETURN, $2); }
  | vreturn             { $$ = makeNode(@1, NODE_RETURN); }
  | TOK_IF '(' expr ')' body %prec LOWER_THAN_ELSE  { $$ = makeNode(@1, NODE_IF, $3, $5); }
  | TOK_IF '(' expr ')' body TOK_ELSE body          { $$ = makeNode(@1, NODE_IF, $3, $5, $7); }
  | TOK_WHILE '(' expr ')' body                     { $$ = makeNode(@1, NODE_WHILE, $3, $5); }
  | TOK_FOR '(' for-part ',' expr-opt ',' for-part ')' body {
      SyntaxNode* loop = makeNode(@1, NODE_WHILE, $5, appendSibling($9, $7));
      $$ = $3 ? makeNode(@1, NODE_BLOCK, appendSibling($3, loop)) : loop;
    }
  | modifiers TYPE_NAME ident '=' expr  { $$ = varDecl(@2, $1, typeCodeOf($2), nullptr, @3, $3, &@4, $5); }
  | modifiers TYPE_NAME ident           { $$ = varDecl(@2, $1, typeCodeOf($2), nullptr, @3, $3, nullptr, nullptr); }
  | modifiers ident ident '=' expr      { $$ = varDecl(@2, $1, TYPE_VOID, $2, @3, $3, &@4, $5); }
  | modifiers ident ident               { $$ = varDecl(@2, $1, TYPE_VOID, $2, @3, $3, nullptr, nullptr); }
  | modifiers TYPE_NAME error  {
      parserReportAt(@3, "missing identifier after '%s'.", nameOf($2));
      yyerrok;
      $$ = nullptr;
    }
  | modifiers ident error  {
      parserReportAt(@3, "missing identifier after '%s'.", $2->name);
      yyerrok;
      $$ = nullptr;
    }
  | lvalue '=' expr                     { $$ = makeNode(@2, NODE_ASSIGN, $1, $3); }
  | TOK_SHIFT state-path blend          { $$ = makeNode(@1, NODE_SHIFT, $2, $3); }
  | TOK_YIELD                           { $$ = makeNode(@1, NODE_YIELD); }
  | TOK_OWNER                           { $$ = makeNode(@1, NODE_OWNER); }
  | TOK_SUPER                           { $$ = makeNode(@1, NODE_SUPER); }
  | TOK_AFTER '(' expr ')' statement    { $$ = makeNode(@1, NODE_AFTER, $3, $5); }
  | TOK_SIGNAL ident '(' ')'            { $$ = makeNode(@1, NODE_SIGNAL, $2); }
  | lvalue TOK_INC                      { $$ = makeNodeAux(@2, NODE_POSTFIX, POSTFIX_INC, $1); }
  | lvalue TOK_DEC                      { $$ = makeNodeAux(@2, NODE_POSTFIX, POSTFIX_DEC, $1); }
  ;

blend:
    %empty              { $$ = nullptr; }
  | '[' blend-nums ']'  { $$ = $2.first; }
  ;

blend-nums:
    blend-num                               { $$ = listAppend(NodeList{nullptr, nullptr}, $1); }
  | blend-num ',' blend-num                 { $$ = listAppend(listAppend(NodeList{nullptr, nullptr}, $1), $3); }
  | blend-num ',' blend-num ',' blend-num   {
      $$ = listAppend(listAppend(listAppend(NodeList{nullptr, nullptr}, $1), $3), $5);
    }
  ;

blend-num:
    FLOAT_LITERAL      { $$ = makeLiteralFloat(@1, NODE_LITERAL, TYPE_FLOAT, $1.floatValue); }
  | INT_LITERAL        { $$ = makeLiteralFloat(@1, NODE_LITERAL, TYPE_FLOAT, float($1.intValue)); }
  | '-' FLOAT_LITERAL  { $$ = makeLiteralFloat(@1, NODE_LITERAL, TYPE_FLOAT, -$2.floatValue); }
  | '-' INT_LITERAL    { $$ = makeLiteralFloat(@1, NODE_LITERAL, TYPE_FLOAT, -float($2.intValue)); }
  ;

for-part:
    %empty     { $$ = nullptr; }
  | statement  { $$ = $1; }
  ;

expr-opt:
    %empty  { $$ = nullptr; }
  | expr    { $$ = $1; }
  ;

float-lit: FLOAT_LITERAL  { $$ = makeLiteralFloat(@1, NODE_LITERAL, TYPE_FLOAT, $1.floatValue); } ;
int-lit: INT_LITERAL  { $$ = makeLiteralInt(@1, NODE_LITERAL, TYPE_INT, $1.intValue); } ;
string-lit: STRING_LITERAL  { $$ = strLiteral(@1, $1.string); } ;
bool-lit:
    TOK_TRUE   { $$ = makeLiteralInt(@1, NODE_LITERAL, TYPE_BOOL, 1); }
  | TOK_FALSE  { $$ = makeLiteralInt(@1, NODE_LITERAL, TYPE_BOOL, 0); }
  ;
null-lit: TOK_NULL  { $$ = makeLiteralInt(@1, NODE_LITERAL, TYPE_REF, 0); } ;

call:
    modifiers ident '(' args ')'  {
      refuseModifiers(@2, $1);
      $$ = makeNode(@2, NODE_FN_INVOKE, $2, nullptr, $4.first);
    }
  | lvalue '.' ident '(' args ')'  { $$ = makeNode(@2, NODE_FN_INVOKE, $1, $3, $5.first); }
  | call '.' ident '(' args ')'    { $$ = makeNode(@2, NODE_FN_INVOKE, $1, $3, $5.first); }
  ;

lvalue:
    modifiers ident     { refuseModifiers(@2, $1); $$ = $2; $$->kind = NODE_VAR; }
  | call '.' ident      { $$ = makeNode(@2, NODE_ACCESS, $1, $3); }
  | lvalue '.' ident    { $$ = makeNode(@2, NODE_ACCESS, $1, $3); }
  ;

expr:
    call
  | lvalue
  | float-lit
  | int-lit
  | bool-lit
  | null-lit
  | string-lit          { $$ = $1; $$->setText(unescapeString(@1, $$->text())); }
  | TOK_SEND ident '.' ident '(' args ')'  {
      $2->kind = NODE_VAR;
      $$ = makeNode(@3, NODE_FN_INVOKE, $2, $4, $6.first);
    }
  | expr '+' expr          { $$ = binOp(@2, BINOP_ADD, $1, $3); }
  | expr '-' expr          { $$ = binOp(@2, BINOP_SUB, $1, $3); }
  | expr '*' expr          { $$ = binOp(@2, BINOP_MUL, $1, $3); }
  | expr '/' expr          { $$ = binOp(@2, BINOP_DIV, $1, $3); }
  | expr '%' expr          { $$ = binOp(@2, BINOP_MOD, $1, $3); }
  | expr '&' expr          { $$ = binOp(@2, BINOP_AND, $1, $3); }
  | expr '|' expr          { $$ = binOp(@2, BINOP_OR, $1, $3); }
  | expr '^' expr          { $$ = binOp(@2, BINOP_XOR, $1, $3); }
  | expr TOK_SHR expr      { $$ = binOp(@2, BINOP_SHR, $1, $3); }
  | expr TOK_SHL expr      { $$ = binOp(@2, BINOP_SHL, $1, $3); }
  | expr TOK_USHR expr     { $$ = binOp(@2, BINOP_USHR, $1, $3); }
  | expr TOK_AND_AND expr  { $$ = binOp(@2, BINOP_AND_AND, $1, $3); }
  | expr TOK_OR_OR expr    { $$ = binOp(@2, BINOP_OR_OR, $1, $3); }
  | expr TOK_GT expr       { $$ = binOp(@2, BINOP_GT, $1, $3); }
  | expr TOK_GE expr       { $$ = binOp(@2, BINOP_GE, $1, $3); }
  | expr TOK_LT expr       { $$ = binOp(@2, BINOP_LT, $1, $3); }
  | expr TOK_LE expr       { $$ = binOp(@2, BINOP_LE, $1, $3); }
  | expr TOK_EQ expr       { $$ = binOp(@2, BINOP_EQ, $1, $3); }
  | expr TOK_NE expr       { $$ = binOp(@2, BINOP_NE, $1, $3); }
  | '-' expr %prec UNARY   {
      if (isNumberLiteral($2)) {
        negateLiteral($2);
        setNodePosition($2, @1);
        $$ = $2;
      } else {
        $$ = makeNodeAux(@1, NODE_UN_OP, UNOP_NEG, $2);
      }
    }
  | '+' expr %prec UNARY   { $$ = $2; setNodePosition($$, @1); }
  | '!' expr %prec UNARY   { $$ = makeNodeAux(@1, NODE_UN_OP, UNOP_NOT, $2); }
  | '~' expr %prec UNARY   { $$ = makeNodeAux(@1, NODE_UN_OP, UNOP_INV, $2); }
  | '(' expr ')'           { $$ = $2; }
  | '(' modifiers TYPE_NAME ')' expr %prec UNARY  {
      // The modifiers let "(" TYPE_NAME start a parenthesised constructor as well as a cast.
      refuseModifiers(@3, $2);
      $$ = initNode(@1, NODE_CAST, typeCodeOf($3), $5);
    }
  | modifiers TYPE_NAME '(' args ')'  {
      takeModifiers(@2, $1, 0, "ctor");
      $$ = initNode(@2, NODE_CTOR, typeCodeOf($2), $4.first);
    }
  | TOK_NEW TYPE_NAME  {
      parserReportAt(@1, "<new> can only create reference type: use native or actor type.");
      $$ = makeNode(@1, NODE_NEW);
    }
  | TOK_NEW ident      { $$ = makeNode(@1, NODE_NEW, $2); }
  ;

args:
    %empty         { $$ = NodeList{nullptr, nullptr}; }
  | expr           { $$ = listAppend(NodeList{nullptr, nullptr}, $1); }
  | args ',' expr  { $$ = listAppend($1, $3); }
  ;

when-handler:
    TOK_WHEN void-mark ident '.' ident '(' ')' body  { $$ = makeNode(@1, NODE_WHEN, $3, $5, $8); } ;

handle-handler:
    TOK_HANDLE void-mark string-lit '.' ident '(' ')' body  { $$ = makeNode(@1, NODE_HANDLE, $3, $5, $8); }
  | TOK_HANDLE error  { parserReportAt(@2, "wrong <handle> decl"); yyerrok; $$ = nullptr; }
  ;

gadget-decl:
    TOK_GADGET ident ident '(' settings ')'  { $$ = makeNode(@1, NODE_GADGET, $2, $3, $5.first); }
  | TOK_GADGET ident ident                   { $$ = makeNode(@1, NODE_GADGET, $2, $3); }
  | TOK_GADGET ident error  {
      parserReportAt(@3, "nameless gadgets are no longer supported");
      yyerrok;
      $$ = nullptr;
    }
  | TOK_GADGET error  { parserReportAt(@2, "wrong gadget class"); yyerrok; $$ = nullptr; }
  ;

settings:
    %empty            { $$ = NodeList{nullptr, nullptr}; }
  | settings setting  { $$ = listAppend($1, $2); }
  ;

setting:
    ident '=' const-value            { $$ = makeNode(@1, NODE_PROP, nullptr, $1, $3); }
  | ident '.' ident '=' const-value  { $$ = makeNode(@1, NODE_PROP, nullptr, joinDottedName($1, $3), $5); }
  ;

prop-stmt:
    TOK_PROP ident '.' ident '=' const-value  { $$ = makeNode(@1, NODE_PROP, $2, $4, $6); }
  | TOK_PROP ident '.' ident '.' ident '=' const-value  {
      $$ = makeNode(@1, NODE_PROP, $2, joinDottedName($4, $6), $8);
    }
  | TOK_PROP ident '(' settings ')'  { $$ = makeNode(@1, NODE_PROP_LIST, $2, $4.first); }
  ;

const-value:
    float-lit
  | int-lit
  | string-lit
  | bool-lit
  | '-' float-lit  { $$ = $2; negateLiteral($$); setNodePosition($$, @1); }
  | '-' int-lit    { $$ = $2; negateLiteral($$); setNodePosition($$, @1); }
  | ident
  ;

ref-decl:
    modifiers TOK_NODE ident ident '(' string-lit ')'  {
      $$ = makeNode(@2, NODE_NODE, $3, $4, $6);
      $$->setModifiers(takeModifiers(@2, $1, MOD_OVERRIDDEN, "nodeRef"));
    }
  | modifiers TOK_ACTOR dotted-name ident '(' string-lit ')'  {
      $$ = makeNode(@2, NODE_NODE, nullptr, $4, $6, $3);
      $$->setModifiers(takeModifiers(@2, $1, MOD_OVERRIDDEN, "actorRef"));
    }
  ;

model-node-decl:
    TOK_MODEL_NODE ident '(' string-lit ')'  { $$ = makeNode(@1, NODE_MODEL_NODE, nullptr, $2, $4); } ;

initial-block:
    TOK_INITIAL '{' initial-entries '}'  { $$ = makeNode(@1, NODE_INITIAL_BLOCK, $3.first); } ;

initial-entries:
    %empty                         { $$ = NodeList{nullptr, nullptr}; }
  | initial-entries initial-entry  { $$ = listAppend($1, $2); }
  ;

initial-entry:
    ident '=' const-value                 { $$ = makeNode(@1, NODE_INITIAL_ENTRY, nullptr, $1, $3); }
  | state-path '.' ident '=' const-value  { $$ = makeNode(@1, NODE_INITIAL_ENTRY, $1, $3, $5); }
  ;

%%

int parserErrorCount() { return yynerrs; }
void parserResetErrorCount() { yynerrs = 0; }
