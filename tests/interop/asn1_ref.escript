#!/usr/bin/env escript
%% -*- erlang -*-
%%! -noinput +A0
%%
%% Erlang asn1 as a reference encoder/decoder for the interop tests and the
%% peer benchmark.
%%
%%   compile SRC.asn CODEC OUTDIR [quick]
%%       Splits SRC into one file per ASN.1 module, compiles them as one set
%%       with asn1ct (CODEC = per | uper, values as maps) and prints
%%       "module NAME" (NAME = <basename of SRC>_<CODEC>). With "quick" the
%%       generated Erlang is compiled without the optimisation passes: many
%%       times faster to build (tests), slower to run (not for benchmarks).
%%   run OUTDIR MODULE REQUESTS
%%       REQUESTS holds terms, one per request:
%%         {Tag, encode, Type, Value}            -> "Tag ok HEX"
%%         {Tag, decode, Type, Hex}              -> "Tag ok TERM"
%%         {Tag, decodes_to, Type, Hex, Value}   -> "Tag ok" | "Tag error ..."
%%         {Tag, message, File}                  -> "Tag ok HEX" (the file's value
%%              encoded; its decoding must give the value back)
%%         {Tag, message_decodes_to, File, Hex}  -> "Tag ok" when Hex decodes to
%%              the file's value
%%       Every failure prints "Tag error REASON".
%%   bench OUTDIR MESSAGE-FILE...
%%       For each message file: "NAME ENCODE_NS DECODE_NS HEX".
%%
%% A message file holds one term: {"corpus-basename", Codec, Type, Value}.

-mode(compile).

main(["compile", Src, Codec, OutDir]) ->
    compile(Src, Codec, OutDir, []);
main(["compile", Src, Codec, OutDir, "quick"]) ->
    compile(Src, Codec, OutDir, [no_ssa_opt, no_type_opt, no_bsm_opt, no_recv_opt]);
main(["run", OutDir, Module, Requests]) ->
    true = code:add_patha(OutDir),
    M = list_to_atom(Module),
    {ok, Terms} = file:consult(Requests),
    lists:foreach(fun(R) -> answer(M, R) end, Terms);
main(["bench" , OutDir | Files]) ->
    true = code:add_patha(OutDir),
    lists:foreach(fun bench/1, Files);
main(_) ->
    io:format(standard_error, "usage: asn1_ref.escript compile|run|bench ...~n", []),
    halt(2).

compile(Src, Codec, OutDir, ErlOpts) ->
    ok = filelib:ensure_dir(filename:join(OutDir, "x")),
    Base = filename:basename(Src, ".asn"),
    Name = Base ++ "_" ++ Codec,
    Files = split_modules(Src, OutDir),
    SetFile = filename:join(OutDir, Name ++ ".set.asn"),
    ok = file:write_file(SetFile, [[F, "\n"] || F <- Files]),
    {ok, Cwd} = file:get_cwd(),
    ok = file:set_cwd(OutDir),
    Result = case asn1ct:compile(Name ++ ".set.asn",
                                 [list_to_atom(Codec), maps, noobj, {outdir, "."}, {i, "."}]) of
                 ok ->
                     case compile:file(Name, [report_errors, {outdir, "."} | ErlOpts]) of
                         {ok, _} -> ok;
                         Err -> Err
                     end;
                 Err -> Err
             end,
    ok = file:set_cwd(Cwd),
    case Result of
        ok -> io:format("module ~s~n", [Name]);
        Error -> io:format("error ~0p~n", [Error]), halt(1)
    end.

%% One file per module, named after the module; returns the file names.
split_modules(Src, OutDir) ->
    {ok, Text} = file:read_file(Src),
    Lines = string:split(binary_to_list(Text), "\n", all),
    chunks(Lines, [], OutDir, []).

chunks([], _Acc, _OutDir, Files) ->
    lists:reverse(Files);
chunks([L | Rest], Acc, OutDir, Files) ->
    case string:trim(L) of
        "END" ->
            Body = lists:reverse(["END" | Acc]),
            Name = module_name(Body),
            File = Name ++ ".asn",
            ok = file:write_file(filename:join(OutDir, File), lists:join("\n", Body) ++ "\n"),
            chunks(Rest, [], OutDir, [File | Files]);
        _ ->
            chunks(Rest, [L | Acc], OutDir, Files)
    end.

module_name([L | Rest]) ->
    case string:trim(L) of
        "" -> module_name(Rest);
        "--" ++ _ -> module_name(Rest);
        T -> hd(string:lexemes(T, " \t{"))
    end.

hex(B) -> binary_to_list(binary:encode_hex(B)).

answer(M, Request) ->
    Tag = element(1, Request),
    try handle(M, Request) of
        ok -> io:format("~s ok~n", [Tag]);
        {ok, Out} -> io:format("~s ok ~s~n", [Tag, Out]);
        {error, Why} -> io:format("~s error ~0p~n", [Tag, Why])
    catch
        Class:Reason -> io:format("~s error ~0p~n", [Tag, {Class, Reason}])
    end.

handle(M, {_, encode, Type, Value}) ->
    case M:encode(Type, Value) of
        {ok, B} -> {ok, hex(B)};
        Other -> Other
    end;
handle(M, {_, decode, Type, Hex}) ->
    case M:decode(Type, binary:decode_hex(list_to_binary(Hex))) of
        {ok, V} -> {ok, io_lib:format("~0p", [V])};
        Other -> Other
    end;
handle(M, {_, decodes_to, Type, Hex, Value}) ->
    case M:decode(Type, binary:decode_hex(list_to_binary(Hex))) of
        {ok, Value} -> ok;
        {ok, Other} -> {error, {decoded, Other}};
        Other -> Other
    end;
handle(M, {_, message, File}) ->
    {ok, [{_, _, Type, Value}]} = file:consult(File),
    {ok, B} = M:encode(Type, Value),
    case M:decode(Type, B) of
        {ok, Value} -> {ok, hex(B)};
        {ok, Other} -> {error, {round_trip, Other}};
        Other -> Other
    end;
handle(M, {Tag, message_decodes_to, File, Hex}) ->
    {ok, [{_, _, Type, Value}]} = file:consult(File),
    handle(M, {Tag, decodes_to, Type, Hex, Value}).

%% Encode and decode of one message, each timed over enough iterations to
%% take about half a second, after a warm-up.
bench(File) ->
    {ok, [{Corpus, Codec, Type, Value}]} = file:consult(File),
    M = list_to_atom(Corpus ++ "_" ++ atom_to_list(Codec)),
    {ok, B} = M:encode(Type, Value),
    {ok, Value} = M:decode(Type, B),
    Enc = per_call(fun() -> M:encode(Type, Value) end),
    Dec = per_call(fun() -> M:decode(Type, B) end),
    io:format("~s ~b ~b ~s~n", [filename:basename(File, ".term"), round(Enc), round(Dec), hex(B)]).

per_call(F) ->
    _ = loop(F, 1000),
    N = calibrate(F, 1000),
    T0 = erlang:monotonic_time(nanosecond),
    loop(F, N),
    (erlang:monotonic_time(nanosecond) - T0) / N.

calibrate(F, N) ->
    T0 = erlang:monotonic_time(nanosecond),
    loop(F, N),
    Dt = erlang:monotonic_time(nanosecond) - T0,
    if
        Dt > 50000000 -> max(N, round(N * 500000000 / Dt));
        true -> calibrate(F, N * 4)
    end.

loop(_, 0) -> ok;
loop(F, N) -> F(), loop(F, N - 1).
