# Rewrites the generated parser (cmake -DIN=<generated> -DOUT=<tuned> -P TuneGeneratedParser.cmake)
# in two ways that leave the automaton, the stacks' contents after each step and the actions as
# the generator made them; the build stops when the generated text no longer has the expected
# shape.
# - A reduction by a rule of one symbol whose value is that symbol's (no action, or "$$ = $1")
#   only replaces the state on top of the stack: such rules are half of all reductions
#   (factor: primary, term: factor, ...), and the generic path would look up the rule's
#   length, copy the value, dispatch on the action switch and pop and push the value
#   unchanged.
# - The test for a full stack at each push compares with a kept limit instead of working it
#   out from the stack's base and size.
# - The driver reads the tables it consults together side by side (a state's default-action
#   index with its default reduction, an entry's check with its action, a rule's left-hand
#   side with its length): one cache line where it touched two.
file(READ "${IN}" parser)

# The rules with an action are the cases of the action switch; semicolons are masked so that
# the matches can be held in lists.
string(FIND "${parser}" "  switch (yyn)\n    {\n" switch_start)
string(FIND "${parser}" "      default: break;\n    }" switch_end)
if(switch_start LESS 0 OR switch_end LESS switch_start)
    message(FATAL_ERROR "${IN}: the action switch was not found")
endif()
math(EXPR switch_length "${switch_end} - ${switch_start}")
string(SUBSTRING "${parser}" ${switch_start} ${switch_length} actions)
string(REPLACE ";" "<semicolon>" actions "${actions}")
string(REGEX MATCHALL "\n  case [0-9]+: " cases "${actions}")
string(REGEX MATCHALL
       "\n  case [0-9]+: /\\*[^\n]*\\*/\n#line [0-9]+ \"[^\"\n]*\"\n *{ yyval = yyvsp\\[0\\]<semicolon> }\n#line "
       copies "${actions}")
set(with_action "")
foreach(case IN LISTS cases)
    string(REGEX MATCH "[0-9]+" rule "${case}")
    list(APPEND with_action ${rule})
endforeach()
set(value_copies "")
foreach(case IN LISTS copies)
    string(REGEX MATCH "[0-9]+" rule "${case}")
    list(APPEND value_copies ${rule})
endforeach()

# Each rule's length, from the generator's own table.
if(NOT parser MATCHES "static const [a-z0-9_]+ yyr2\\[\\] =\n{([^}]*)}")
    message(FATAL_ERROR "${IN}: the table of rule lengths was not found")
endif()
string(REGEX REPLACE "[ \n]" "" lengths "${CMAKE_MATCH_1}")
string(REPLACE "," ";" lengths "${lengths}")
if(NOT parser MATCHES "#define YYNRULES  ([0-9]+)\n")
    message(FATAL_ERROR "${IN}: YYNRULES was not found")
endif()
set(rule_count ${CMAKE_MATCH_1})
list(LENGTH lengths length_count)
math(EXPR expected_count "${rule_count} + 1")
list(LENGTH with_action action_count)
list(LENGTH value_copies copy_count)
if(NOT length_count EQUAL expected_count OR action_count EQUAL 0 OR copy_count EQUAL 0)
    message(FATAL_ERROR "${IN}: ${length_count} rule lengths for ${rule_count} rules, "
                        "${action_count} actions, ${copy_count} value copies")
endif()

set(flags "")
set(rule 0)
foreach(length IN LISTS lengths)
    set(flag 0)
    if(length EQUAL 1)
        list(FIND with_action ${rule} action)
        list(FIND value_copies ${rule} copy)
        if(action LESS 0 OR copy GREATER_EQUAL 0)
            set(flag 1)
        endif()
    endif()
    string(APPEND flags "${flag},")
    math(EXPR rule "${rule} + 1")
endforeach()

set(tables "
/* Added to the generated parser: YYVALUEKEPT[RULE] -- whether RULE has one symbol and gives
   that symbol's value, so that its reduction only changes the state on top of the stack; and
   the tables that the driver reads together, side by side, built from the generator's.  */
static constexpr unsigned char yyvaluekept[] =
{
  ${flags}
};

struct yystateentry { yytype_int16 pact; yytype_int16 defact; };
struct yyactionentry { yytype_int16 check; yytype_int16 action; };
struct yyruleentry { yytype_int16 lhs; yytype_int8 length; unsigned char valuekept; };
struct yygotoentry { yytype_int16 pgoto; yytype_int16 defgoto; };
template <class Entry, int Count> struct yyentries { Entry at[Count]; };

static_assert (sizeof yypact == YYNSTATES * sizeof yypact[0]
               && sizeof yydefact == YYNSTATES * sizeof yydefact[0]
               && sizeof yycheck == (YYLAST + 1) * sizeof yycheck[0]
               && sizeof yytable == (YYLAST + 1) * sizeof yytable[0]
               && sizeof yyr1 == (YYNRULES + 1) * sizeof yyr1[0]
               && sizeof yyr2 == (YYNRULES + 1) * sizeof yyr2[0]
               && sizeof yyvaluekept == YYNRULES + 1
               && sizeof yypgoto == YYNNTS * sizeof yypgoto[0]
               && sizeof yydefgoto == YYNNTS * sizeof yydefgoto[0],
               \"the tables that are paired have the same lengths\");

static constexpr yyentries<yystateentry, YYNSTATES> yystates = [] {
  yyentries<yystateentry, YYNSTATES> entries{};
  for (int i = 0; i < YYNSTATES; ++i)
    entries.at[i] = {yypact[i], yydefact[i]};
  return entries;
}();
static constexpr yyentries<yyactionentry, YYLAST + 1> yyactions = [] {
  yyentries<yyactionentry, YYLAST + 1> entries{};
  for (int i = 0; i <= YYLAST; ++i)
    entries.at[i] = {yycheck[i], yytable[i]};
  return entries;
}();
static constexpr yyentries<yyruleentry, YYNRULES + 1> yyrules = [] {
  yyentries<yyruleentry, YYNRULES + 1> entries{};
  for (int i = 0; i <= YYNRULES; ++i)
    entries.at[i] = {yyr1[i], yyr2[i], yyvaluekept[i]};
  return entries;
}();
static constexpr yyentries<yygotoentry, YYNNTS> yygotos = [] {
  yyentries<yygotoentry, YYNNTS> entries{};
  for (int i = 0; i < YYNNTS; ++i)
    entries.at[i] = {yypgoto[i], yydefgoto[i]};
  return entries;
}();
")
set(shortcut "  if (yyrules.at[yyn].valuekept)
    {
      /* The value on top stays; the state on top becomes the goto, for the rule's left-hand
         side, of the state below it, as a pop and a push of the value would leave it. The
         stack is as deep as before.  */
      const int yylhs = yyrules.at[yyn].lhs - YYNTOKENS;
      const int yyi = yygotos.at[yylhs].pgoto + yyssp[-1];
      yystate = (0 <= yyi && yyi <= YYLAST && yyactions.at[yyi].check == yyssp[-1]
                 ? yyactions.at[yyi].action
                 : yygotos.at[yylhs].defgoto);
      *yyssp = YY_CAST (yy_state_t, yystate);
      if (yystate == YYFINAL)
        YYACCEPT;
      goto yybackup;
    }
")

function(replace_once old new)
    string(FIND "${parser}" "${old}" at)
    string(FIND "${parser}" "${old}" last REVERSE)
    if(at LESS 0 OR NOT at EQUAL last)
        message(FATAL_ERROR "${IN}: no single place for the replacement of \"${old}\"")
    endif()
    string(REPLACE "${old}" "${new}" parser "${parser}")
    set(parser "${parser}" PARENT_SCOPE)
endfunction()

# text inserted before or after the one place of anchor.
function(insert_once anchor text before)
    if(before)
        replace_once("${anchor}" "${text}${anchor}")
    else()
        replace_once("${anchor}" "${anchor}${text}")
    endif()
    set(parser "${parser}" PARENT_SCOPE)
endfunction()

# The generator's tables become constant expressions, for the paired ones built from them.
foreach(name IN ITEMS yypact yydefact yypgoto yydefgoto yytable yycheck yyr1 yyr2)
    if(NOT parser MATCHES "\nstatic const (yytype_[a-z0-9]+) ${name}\\[\\] =\n")
        message(FATAL_ERROR "${IN}: the table ${name} was not found")
    endif()
    replace_once("\nstatic const ${CMAKE_MATCH_1} ${name}[] =\n"
                 "\nstatic constexpr ${CMAKE_MATCH_1} ${name}[] =\n")
endforeach()
insert_once("\n/*----------.\n| yyparse.  |\n" "${tables}" TRUE)

# The stack's limit, kept with the stack: set with it and again where it grows.
replace_once("    yy_state_t *yyssp = yyss;\n"
             "    yy_state_t *yyssp = yyss;\n    yy_state_t *yysslimit = yyss + yystacksize - 1;\n")
replace_once("  if (yyss + yystacksize - 1 <= yyssp)\n#if"
             "  if (yysslimit <= yyssp)\n#if")
replace_once("      yyssp = yyss + yysize - 1;\n      yyvsp = yyvs + yysize - 1;\n"
             "      yyssp = yyss + yysize - 1;\n      yyvsp = yyvs + yysize - 1;\n      yysslimit = yyss + yystacksize - 1;\n")

# The driver's reads, in the order it makes them.
replace_once("  yyn = yypact[yystate];\n  if (yypact_value_is_default (yyn))\n    goto yydefault;"
             "  yyn = yystates.at[yystate].pact;\n  if (yypact_value_is_default (yyn))\n    goto yydefault;")
replace_once("  if (yyn < 0 || YYLAST < yyn || yycheck[yyn] != yytoken)\n    goto yydefault;\n  yyn = yytable[yyn];\n"
             "  if (yyn < 0 || YYLAST < yyn || yyactions.at[yyn].check != yytoken)\n    goto yydefault;\n  yyn = yyactions.at[yyn].action;\n")
replace_once("  yyn = yydefact[yystate];\n  if (yyn == 0)\n    goto yyerrlab;"
             "  yyn = yystates.at[yystate].defact;\n  if (yyn == 0)\n    goto yyerrlab;")
insert_once("yyreduce:\n  /* yyn is the number of a rule to reduce with.  */\n" "${shortcut}" FALSE)
replace_once("  yylen = yyr2[yyn];\n" "  yylen = yyrules.at[yyn].length;\n")
replace_once("    const int yylhs = yyr1[yyn] - YYNTOKENS;
    const int yyi = yypgoto[yylhs] + *yyssp;
    yystate = (0 <= yyi && yyi <= YYLAST && yycheck[yyi] == *yyssp
               ? yytable[yyi]
               : yydefgoto[yylhs]);"
"    const int yylhs = yyrules.at[yyn].lhs - YYNTOKENS;
    const int yyi = yygotos.at[yylhs].pgoto + *yyssp;
    yystate = (0 <= yyi && yyi <= YYLAST && yyactions.at[yyi].check == *yyssp
               ? yyactions.at[yyi].action
               : yygotos.at[yylhs].defgoto);")
file(WRITE "${OUT}.new" "${parser}")
file(RENAME "${OUT}.new" "${OUT}")
